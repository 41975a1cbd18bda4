// SPDX-License-Identifier: GPL-2.0-or-later
// A port that another program holds is refused: by its UUCP lock file, or only by having the
// line open (minicom takes no lock at all). While the port is held, a lock file of our own
// tells other programs so.

#include "child_process.h"
#include "linux_serial_fixture.h"
#include "platform/com_ports/port_probe.h"
#include "platform/local_line/device_holder.h"
#include "platform/local_line/uucp_lock.h"
#include "temp_folder.h"
#include "tmux_pane.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <dirent.h>
#include <fstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vektnc {

namespace {

// A program of our own that lives until the test ends it (sleep), or one that has ended
// already, so that its PID is a dead one's.
class OtherProcess {
public:
    explicit OtherProcess(bool live)
        : program_(ProgramStart(live ? std::vector<std::string>{"sleep", "600"}
                                     : std::vector<std::string>{"true"})),
          pid_(program_.pid()) {
        if (pid_ <= 0) std::abort();
        // Waiting reaps the program, so that its number no longer belongs to a process, not even
        // to a zombie.
        if (!live) program_.wait();
    }
    int pid() const { return pid_; }

private:
    ChildProgram program_;
    pid_t pid_;
};

// Ten columns, right-aligned, and a line end, as HDB UUCP lock files have it: PID 1234 gives six
// spaces, the digits and a newline. With the terminating NUL that is 12 of the 16 characters.
std::string hdbText(int pid) {
    char text[16];
    std::snprintf(text, sizeof text, "%10d\n", pid);
    return text;
}

class DeviceLockTest : public LinuxSerialTest {
protected:
    // Named after the line itself although most tests open the symbolic link, so the driver has to
    // resolve the link first. The name follows pty and changes when a test replaces the
    // pseudo-terminal.
    std::string lockFile() const { return UucpLockFile(places.lockDirectory, pty->slavePath()); }
    void writeLockFile(const std::string& text) const { std::ofstream(lockFile()) << text; }
};

// The leading /dev/ goes and each slash left becomes an underscore; a path outside /dev loses only
// its first slash, so /tmp/tnc gives tmp_tnc.
TEST_F(DeviceLockTest, LockFileNamesTheDeviceItself) {
    const std::pair<const char*, const char*> cases[] = {
        {"/dev/ttyUSB0", "/run/lock/LCK..ttyUSB0"},
        {"/dev/pts/3", "/run/lock/LCK..pts_3"},
        {"/dev/serial/by-id/usb-FTDI-if00", "/run/lock/LCK..serial_by-id_usb-FTDI-if00"},
        {"/tmp/tnc", "/run/lock/LCK..tmp_tnc"},
    };
    for (const auto& [device, file] : cases) EXPECT_EQ(UucpLockFile("/run/lock", device), file);
}

TEST_F(DeviceLockTest, LockFileOfALiveProcessRefusesThePortAStaleOneDoesNot) {
    const OtherProcess live(true), dead(false);
    struct Case {
        const char* what;
        std::string text;
        bool refused;
        int holder; // the PID the refusal names
    };
    // A file without a readable PID counts as held, with 0 for the holder, since its owner may be
    // between creating and writing it. Of these cases only the dead PID lets the port open.
    const Case cases[] = {
        {"a live process's", hdbText(live.pid()), true, live.pid()},
        {"a dead process's", hdbText(dead.pid()), false, 0},
        {"one without a line end", std::to_string(live.pid()), true, live.pid()},
        {"one that names no process", "garbage\n", true, 0},
        {"an empty one (being written)", "", true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeLockFile(c.text);
        const std::optional<OpenFailure> failure = failureAt(link);
        ASSERT_EQ(failure.has_value(), c.refused);
        if (c.refused) {
            EXPECT_EQ(failure->error, EBUSY);
            EXPECT_EQ(failure->holderPid, c.holder);
            EXPECT_EQ(failure->holderName, c.holder != 0 ? "sleep" : "");
            EXPECT_EQ(failure->lockFile, lockFile());
            EXPECT_EQ(ReadFile(lockFile()), c.text) << "another program's file is left alone";
            const PortProbe probe = ProbeDevice(link, places);
            EXPECT_EQ(probe.state, PortProbe::State::Busy);
            EXPECT_EQ(probe.holderPid, c.holder);
        } else {
            // The driver in failureAt has opened and closed the port by now, so neither the stale
            // file nor that driver's own may be left.
            EXPECT_FALSE(fs::exists(lockFile())) << "the stale file stays after the port";
        }
        fs::remove(lockFile());
    }
}

TEST_F(DeviceLockTest, OwnLockFileLivesWhileTheDeviceIsHeld) {
    openLine();
    EXPECT_EQ(ReadFile(lockFile()), hdbText(getpid()));
    EXPECT_EQ((fs::status(lockFile()).permissions() & fs::perms::others_read),
              fs::perms::others_read);
    // The device goes away: no longer held, no longer locked; back, locked again.
    pty->closeMaster();
    EXPECT_EQ(waitForNotice(), "*** Serial device " + link + " lost");
    EXPECT_FALSE(fs::exists(lockFile()));
    pty = std::make_unique<PseudoTerminal>();
    // The link still leads to the old line, and create_symlink fails on an existing name, so it is
    // removed first. From here on lockFile() names the new line.
    fs::remove(link);
    fs::create_symlink(pty->slavePath(), link);
    EXPECT_EQ(waitForNotice(), "*** Serial device " + link + " back");
    EXPECT_EQ(ReadFile(lockFile()), hdbText(getpid()));
    com->comClose(1);
    EXPECT_FALSE(fs::exists(lockFile()));
    EXPECT_TRUE(fs::is_empty(places.lockDirectory));

    // Where no lock file can be made, the port opens all the same.
    places.lockDirectory = (dir / "no-such-folder").string();
    // failureAt builds its options from places when it is called, so its driver gets the folder
    // that does not exist.
    EXPECT_TRUE(opensAt(link));
}

// minicom's pane: minicom on the line, in tmux on a socket of its own.
class Minicom {
public:
    explicit Minicom(const std::string& line)
        : pane_("minicom", 80, 24, "exec env TERM=vt100 HOME=/nonexistent minicom -o -D " + line) {
        const std::string pid = pane_.display("#{pane_pid}");
        pid_ = pid.empty() ? 0 : std::stoi(pid);
    }
    ~Minicom() {
        // Ended by its PID, and waited for (it is the tmux server's child, not ours).
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            WaitUntil([this] { return !fs::exists("/proc/" + std::to_string(pid_)); });
        }
    }
    int pid() const { return pid_; }
    bool started() const { return pane_.started() && pid_ > 0; }
    // Whether it has `line` open.
    bool holds(const std::string& line) const {
        struct stat target {};
        if (stat(line.c_str(), &target) != 0) return false;
        const std::string fds = "/proc/" + std::to_string(pid_) + "/fd";
        DIR* dir = opendir(fds.c_str());
        if (dir == nullptr) return false;
        bool found = false;
        while (dirent* entry = readdir(dir)) {
            struct stat open {};
            if (stat((fds + "/" + entry->d_name).c_str(), &open) == 0 && S_ISCHR(open.st_mode) &&
                open.st_rdev == target.st_rdev)
                found = true;
        }
        closedir(dir);
        return found;
    }

private:
    TmuxPane pane_;
    int pid_ = 0;
};

TEST_F(DeviceLockTest, HolderOfAFlockLockIsTheProcessThatTookItNeverThisOne) {
    const std::string file = (dir / "held").string();
    std::ofstream(file) << "x";
    EXPECT_FALSE(FindDeviceHolder(file)) << "nobody holds it";
    const int own = ::open(file.c_str(), O_RDONLY);
    ASSERT_EQ(flock(own, LOCK_EX | LOCK_NB), 0);
    EXPECT_FALSE(FindDeviceHolder(file)) << "our own lock";
    ::close(own);

    // Another process takes the lock and keeps it until its pipe closes.
    int ready[2], release[2];
    // The child reports over ready whether it has the lock; nothing is ever written to release,
    // whose closing ends the child's wait.
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(release), 0);
    const pid_t other = fork();
    ASSERT_GE(other, 0);
    if (other == 0) {
        ::close(ready[0]);
        ::close(release[1]);
        // A flock lock belongs to the open file description, so the child opens the file itself to
        // hold a lock of its own.
        const int fd = ::open(file.c_str(), O_RDONLY);
        char byte = fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0 ? 'y' : 'n';
        // The read returns 0 once the parent closes release[1], which works only because the child
        // has closed its own copy. _exit ends the child without running the test program's exit
        // handlers.
        if (::write(ready[1], &byte, 1) != 1 || ::read(release[0], &byte, 1) < 0) _exit(1);
        _exit(0);
    }
    ::close(ready[1]);
    ::close(release[0]);
    char byte = 0;
    // Blocks until the child has reported, so that the holder is looked up while the lock is in
    // place.
    const bool locked = ::read(ready[0], &byte, 1) == 1 && byte == 'y';
    const std::optional<DeviceHolder> holder = FindDeviceHolder(file);
    ::close(release[1]);
    ::close(ready[0]);
    waitpid(other, nullptr, 0);
    // Checked only now because a failed ASSERT returns at once and would skip releasing the child
    // and waiting for it.
    ASSERT_TRUE(locked);
    ASSERT_TRUE(holder);
    EXPECT_EQ(holder->pid, other);
    EXPECT_EQ(holder->name, ProcessName(getpid())) << "a fork keeps its parent's name";
}

TEST_F(DeviceLockTest, PortThatMinicomHoldsIsRefusedNamingIt) {
    if (!TmuxAvailable() || access("/usr/bin/minicom", X_OK) != 0)
        GTEST_SKIP() << "needs tmux and minicom";
    {
        const Minicom minicom(pty->slavePath());
        ASSERT_TRUE(minicom.started());
        ASSERT_TRUE(WaitUntil([&] { return minicom.holds(pty->slavePath()); }))
            << "minicom did not open the line";
        const std::optional<OpenFailure> failure = failureAt(link);
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->error, EBUSY);
        EXPECT_EQ(failure->holderPid, minicom.pid());
        EXPECT_EQ(failure->holderName, "minicom");
        EXPECT_FALSE(fs::exists(lockFile())) << "the refused open leaves no lock file";
        EXPECT_EQ(PortProbeText(ProbeDevice(link, places)),
                  "busy (" + std::to_string(minicom.pid()) + " minicom)");
    }
    EXPECT_TRUE(opensAt(link)) << "free again once minicom has ended";
}

} // namespace

} // namespace vektnc
