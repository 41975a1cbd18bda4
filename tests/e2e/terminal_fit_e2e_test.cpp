// SPDX-License-Identifier: GPL-2.0-or-later
// The real vektnc as a Linux program: its command line, the reasons a COM port does not open,
// line drawing outside a UTF-8 locale, and Ctrl-R over text written behind its back.

#include "child_process.h"
#include "platform/local_line/uucp_lock.h"
#include "pseudo_terminal.h"
#include "scoped_environment.h"
#include "station.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vektnc {

namespace {

// Checks how vektnc behaves as a Linux command and on a Linux terminal, in two ways. The
// command-line tests run it with pipes and no terminal and compare exit code, output and errors,
// collected in one result. The TerminalFit tests run it in a tmux pane through Station, some with
// a device that is missing, forbidden or locked, others with the simulated TNC to look at frames
// and redrawing. The exit codes seen here are 0 for an answer, 1 for no terminal, 2 for an unknown
// option and 3 for a port or ports setting that cannot be used.
struct Ran {
    // No process ends with -1 (codes run from 0 to 255), so an unset result cannot pass for a real
    // one.
    int exitCode = -1;
    std::string out, err;
};

// vektnc with arguments in `folder`, its output and errors in pipes, no terminal anywhere.
Ran runVektncBinary(const std::vector<std::string>& args, const std::string& folder) {
    // The program's path is the first word, so empty `args` gives a plain start without options.
    std::vector<std::string> words{VEKTNC_PROGRAM};
    words.insert(words.end(), args.begin(), args.end());
    OutputPipe out, err;
    ChildProgram vektnc(ProgramStart(std::move(words))
                            .toNull(STDIN_FILENO)
                            .toPipe(STDOUT_FILENO, out)
                            .toPipe(STDERR_FILENO, err)
                            .in(folder));
    Ran ran;
    ran.out = out.readToEnd();
    ran.err = err.readToEnd();
    // Asked for after both pipes have been read to their end, so the program is not left stuck on
    // a full pipe while the test waits for it.
    ran.exitCode = vektnc.exitCode();
    return ran;
}

TEST(CommandLine, HelpAndVersionAnswerAtOnceOthersAreRefused) {
    const TempFolder folder;
    // `out` and `err` are the beginnings of the expected texts, so the long usage text need not be
    // repeated in full.
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        const char* out;
        const char* err;
    };
    // The third case shows that --help wins even after another valid option. The last one shows
    // that /NOCQ is known with its slash and not with two dashes.
    for (const Case& c : {
             Case{{"-h"}, 0, "Usage: vektnc [/NOCQ | /CHECK | /VIEWID | /?]\n", ""},
             Case{{"--help"}, 0, "Usage: vektnc", ""},
             Case{{"/nocq", "--help"}, 0, "Usage: vektnc", ""},
             Case{{"-V"}, 0, "vektnc v7.2a for Linux\n", ""},
             Case{{"--version"}, 0, "vektnc v7.2a for Linux\n", ""},
             Case{{"-x"}, 2, "", "vektnc: unknown option '-x'\nUsage: vektnc"},
             Case{{"--nocq"}, 2, "", "vektnc: unknown option '--nocq'\n"},
         }) {
        // Names the case by its first argument, so each case needs at least one; the third appears
        // as /nocq.
        SCOPED_TRACE(c.args[0]);
        const Ran ran = runVektncBinary(c.args, folder.path());
        EXPECT_EQ(ran.exitCode, c.exitCode);
        EXPECT_TRUE(ran.out.starts_with(c.out)) << ran.out;
        EXPECT_TRUE(ran.err.starts_with(c.err)) << ran.err;
    }
    EXPECT_NE(runVektncBinary({"--help"}, folder.path()).out.find("vektnc(1)"), std::string::npos);
    // Nothing was touched: no settings, no log, no notice; and without an option, no terminal
    // is no start either.
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
    const Ran plain = runVektncBinary({}, folder.path());
    // A missing terminal has a code of its own, apart from the 2 for an unknown option.
    EXPECT_EQ(plain.exitCode, 1);
    EXPECT_NE(plain.err.find("run it in a terminal"), std::string::npos);
}

TEST(CommandLine, PortsListsEachPortAndAFaultyPortsFileStopsEveryStart) {
    const TempFolder folder;
    const std::string config = folder.path() + "/config";
    std::filesystem::create_directories(config + "/vektnc");
    // A pseudo-terminal is a real terminal device, so COM 1 can be reported as there without any
    // hardware.
    const PseudoTerminal line;
    const std::string device = line.slavePath();
    // The unnamed stream is closed at the end of the statement, so the file is complete before
    // vektnc reads it.
    std::ofstream(config + "/vektnc/ports") << "# the shack\n"
                                            << "COM1 = " << device << "\n"
                                            << "COM2 = " << folder.path() << "/unplugged\n"
                                            << "COM3 = rfc2217://pi.local:2000\n";
    // Exists but is no terminal device, for the third state next to "there" and "absent".
    std::ofstream(folder.path() + "/plain") << "text";
    ScopedEnvironment environment;
    environment.set("XDG_CONFIG_HOME", config);
    environment.set("VEKTNC_COM3", folder.path() + "/plain"); // the environment goes first
    // Keeps the lock files of the machine out of the result and lets the test put in one of its
    // own further down.
    environment.set("VEKTNC_LOCK_DIR", folder.path());
    // Pins the remaining ports, so that the devices and settings of the machine that runs the test
    // cannot change the list.
    for (int port = 4; port <= 8; ++port)
        environment.set(("VEKTNC_COM" + std::to_string(port)).c_str(), "/nonexistent");

    const Ran ran = runVektncBinary({"--ports"}, folder.path());
    EXPECT_EQ(ran.exitCode, 0);
    EXPECT_EQ(ran.err, "");
    // Cuts the line of one port out of the list, from "COMn" and two blanks up to the line's end.
    // A port that is not listed gives an empty text, which fails the comparisons below.
    const auto row = [&](int port) {
        const std::string start = "COM" + std::to_string(port) + "  ";
        const std::size_t at = ran.out.find(start);
        return at == std::string::npos ? std::string()
                                       : ran.out.substr(at, ran.out.find('\n', at) - at);
    };
    EXPECT_TRUE(ran.out.starts_with("Ports file: " + config + "/vektnc/ports;")) << ran.out;
    // Compares the start and the end of the line and leaves the padding between them open, so the
    // column width may change with the longest device name.
    const auto shows = [&](int port, const std::string& device, const std::string& state) {
        const std::string text = row(port);
        return text.starts_with("COM" + std::to_string(port) + "  " + device + " ") &&
               text.ends_with("  " + state);
    };
    EXPECT_TRUE(shows(1, device, "there")) << ran.out;
    EXPECT_TRUE(shows(2, folder.path() + "/unplugged", "absent")) << ran.out;
    EXPECT_TRUE(shows(3, folder.path() + "/plain", "not a serial line")) << ran.out;
    EXPECT_TRUE(shows(8, "/nonexistent", "absent")) << ran.out;

    // Held by another program's lock file.
    std::ofstream(UucpLockFile(folder.path(), device)) << "      " << getpid() << "\n";
    // The lock file holds the PID of this test, which is a running process, so the port counts as
    // held and is shown with the name of the test program, e2e_tests.
    EXPECT_TRUE(runVektncBinary({"--ports"}, folder.path())
                    .out.find("  busy (" + std::to_string(getpid()) + " e2e_tests)\n") !=
                std::string::npos)
        << runVektncBinary({"--ports"}, folder.path()).out;

    // A fault in the ports file is named by file and line, for --ports and a start alike.
    std::ofstream(config + "/vektnc/ports") << "COM1 = " << device << "\nCOM9 = /dev/ttyUSB0\n";
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--ports"}, std::vector<std::string>{}}) {
        const Ran faulty = runVektncBinary(args, folder.path());
        // Code 3 comes for the plain start too, although it has no terminal, which gave 1 in the
        // test above: the ports are checked first. The fault in COM9 counts even though COM 1 is
        // fine.
        EXPECT_EQ(faulty.exitCode, 3);
        EXPECT_EQ(faulty.out, "");
        EXPECT_EQ(faulty.err,
                  "vektnc: " + config + "/vektnc/ports:2: 'COM9' is not a port: COM1 to COM8\n");
    }
    // So is a variable that names no device, by its name.
    std::ofstream(config + "/vektnc/ports") << "COM1 = " << device << "\n";
    // The file was put right first, so this variable is the one fault left. The capitals in the
    // scheme do not matter: the value is taken as a network address, and the complaint is about
    // its open bracket.
    environment.set("VEKTNC_COM2", "RFC2217://[::1:20");
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--ports"}, std::vector<std::string>{}}) {
        const Ran faulty = runVektncBinary(args, folder.path());
        EXPECT_EQ(faulty.exitCode, 3);
        EXPECT_EQ(faulty.out, "");
        EXPECT_EQ(faulty.err, "vektnc: VEKTNC_COM2: 'RFC2217://[::1:20': the IPv6 address has no "
                              "closing ']'; the form is rfc2217://HOST:PORT\n");
    }
}

class TerminalFit : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp keeps the test body from running, so a machine without tmux reports
        // these tests as skipped, not as failed.
        if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
    }
};

// A pseudo-terminal of the test's own, standing in for a serial device.
class SpareLine {
public:
    SpareLine() = default;
    // Closing the descriptor gives up the lock. This happens before the pseudo-terminal itself
    // goes, since members are destroyed after this body.
    ~SpareLine() {
        if (held_ >= 0) close(held_);
    }
    // A copy would hold the same descriptor and close it a second time.
    SpareLine(const SpareLine&) = delete;
    SpareLine& operator=(const SpareLine&) = delete;
    const std::string& path() const { return pty_.slavePath(); }
    // Holds the lock a serial program takes on it.
    bool lock() {
        // The descriptor stays open in `held_`, because the lock lasts as long as it does. Call
        // this once for an object: a second call would open the line anew and be refused by the
        // first lock.
        held_ = ::open(path().c_str(), O_RDWR | O_NOCTTY);
        return held_ >= 0 && flock(held_, LOCK_EX | LOCK_NB) == 0;
    }

private:
    PseudoTerminal pty_;
    // -1 while nothing is open.
    int held_ = -1;
};

// Past the build-age notice to the failure screen, which ends the program with code 3.
void expectFailureScreen(Station& station, const std::string& reason, const std::string& fix) {
    // An ASSERT that fails in here leaves this helper but not the test that called it, so the
    // callers use it as their last statement.
    ASSERT_TRUE(station.waitForText("Press ENTER to continue")) << station.screen();
    station.keys({"Enter"});
    ASSERT_TRUE(station.waitForText("EXIT=3")) << station.screen();
    // The texts stay on the pane after the end, so they can be looked for now. The port number is
    // the one in the standard settings.
    EXPECT_TRUE(station.waitForText("Cannot open COM port : 1"));
    EXPECT_TRUE(station.waitForText("That utilize COM 1 and make sure that the TNC is connected."));
    EXPECT_TRUE(station.waitForText(reason)) << station.screen();
    EXPECT_TRUE(station.waitForText(fix)) << station.screen();
}

TEST_F(TerminalFit, AbsentDeviceNamesItAndAsksForTheAdapter) {
    Station station("absent");
    station.writeStandardFiles();
    const std::string device = station.dir() + "/no-such-device";
    // No simulated TNC is started: the device named here takes its place.
    station.startTerminal("", device);
    expectFailureScreen(station, "Device " + device + ": no such device.",
                        "Is the adapter plugged in? vektnc --ports lists the ports' devices.");
}

TEST_F(TerminalFit, DeniedDeviceAsksToJoinDialout) {
    // The switch to another user needs root, and the test needs the other user, because file
    // permissions do not hold root back.
    if (getuid() != 0) GTEST_SKIP() << "needs root to run vektnc under another user id";
    if (access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "setpriv (util-linux) is missing";
    SpareLine line;
    ASSERT_EQ(chmod(line.path().c_str(), 0600), 0); // the owner's alone, and that is root
    Station station("denied");
    station.writeStandardFiles();
    // The other user must still get at the settings and write in this folder, so that the device
    // is the thing that is refused.
    chmod(station.dir().c_str(), 0777);
    // These words go in front of vektnc, so setpriv runs it. User, group and supplementary groups
    // are all changed, so that no membership of root's helps it to the device.
    station.startTerminal("", line.path(), "setpriv --reuid=65534 --regid=65534 --clear-groups");
    expectFailureScreen(station, "Device " + line.path() + ": no permission to use it.",
                        "Join the group dialout (sudo adduser $USER dialout), then log in again.");
}

TEST_F(TerminalFit, BusyDeviceNamesTheProcessThatHoldsIt) {
    SpareLine line;
    // The test process itself holds the lock, so the PID and the name expected below are its own.
    ASSERT_TRUE(line.lock());
    Station station("busy");
    station.writeStandardFiles();
    station.startTerminal("", line.path());
    expectFailureScreen(station,
                        "Device " + line.path() + ": in use by process " +
                            std::to_string(getpid()) + " (e2e_tests).",
                        "End the program that uses it, or name another device (vektnc --ports).");
}

// In the C locale GNU screen would show UTF-8 frames as fragments: they come in the
// terminal's line-drawing set, which tmux shows as whole lines.
TEST_F(TerminalFit, CLocaleOnScreenDrawsWholeFrames) {
    Station station("clocale");
    station.writeStandardFiles();
    station.startTnc();
    // LC_ALL overrides the other locale variables, whatever the machine has set. TERM=screen goes
    // to vektnc alone, along with them.
    station.startTerminal("/nocq", "", "LANG=C LC_ALL=C TERM=screen");
    ASSERT_TRUE(station.waitForText("Press ENTER to continue")) << station.screen();
    station.keys({"Enter"});
    ASSERT_TRUE(
        WaitUntil([&] { return station.screen().find("Packet Terminal") == std::string::npos; }));
    station.keys({"M-x"});
    ASSERT_TRUE(station.waitForText("Quit to Dos? [Y/N]")) << station.screen();
    std::string screen = station.screen();
    // The frame is single lines (the VT100 set has no double ones), whole from corner to
    // corner: ┌ 19 × ─ ┐ above the prompt row, │ beside it.
    EXPECT_NE(screen.find("\xda" + std::string(19, '\xc4') + "\xbf"), std::string::npos) << screen;
    EXPECT_NE(screen.find("\xb3"), std::string::npos) << screen;
    station.keys({"n"});
}

TEST_F(TerminalFit, CtrlRRemovesTextWrittenBehindTheProgramsBack) {
    Station station("ctrlr");
    station.writeStandardFiles();
    station.startTnc();
    station.startTerminal("/nocq");
    ASSERT_TRUE(station.waitForText("Press ENTER to continue")) << station.screen();
    station.keys({"Enter"});
    ASSERT_TRUE(
        WaitUntil([&] { return station.screen().find("Packet Terminal") == std::string::npos; }));
    // What a kernel message on the console does: text straight onto the terminal.
    {
        const std::string tty = station.paneFormat("#{pane_tty}");
        // O_NOCTTY keeps the pane's terminal from becoming the controlling terminal of the test.
        const int fd = ::open(tty.c_str(), O_WRONLY | O_NOCTTY);
        ASSERT_GE(fd, 0) << tty;
        // The escape sequence moves the cursor to row 12, column 10. The bytes go to the pane past
        // vektnc, whose own picture of the screen does not contain them, so redrawing just the
        // changed cells would leave them standing.
        const std::string message = "\x1b[12;10HKERNEL MESSAGE OVER THE SCREEN";
        ASSERT_EQ(write(fd, message.data(), message.size()), static_cast<ssize_t>(message.size()));
        close(fd);
    }
    ASSERT_TRUE(station.waitForText("KERNEL MESSAGE")) << station.screen();
    // Ctrl-L is held to the same result as Ctrl-R, which is tried below.
    station.keys({"C-l"});
    EXPECT_TRUE(WaitUntil([&] {
        return station.screen().find("KERNEL MESSAGE") == std::string::npos;
    })) << station.screen();
    {
        const std::string tty = station.paneFormat("#{pane_tty}");
        const int fd = ::open(tty.c_str(), O_WRONLY | O_NOCTTY);
        // Another text in another row, so that the first message, already gone, cannot satisfy the
        // checks that follow.
        const std::string message = "\x1b[2;10HSECOND MESSAGE";
        ASSERT_EQ(write(fd, message.data(), message.size()), static_cast<ssize_t>(message.size()));
        close(fd);
    }
    ASSERT_TRUE(station.waitForText("SECOND MESSAGE")) << station.screen();
    station.keys({"C-r"});
    EXPECT_TRUE(WaitUntil([&] {
        return station.screen().find("SECOND MESSAGE") == std::string::npos;
    })) << station.screen();
    // The menu row is still there, so the screen was drawn again and not merely cleared, which
    // would have met the wait above as well.
    EXPECT_EQ(station.row(1).substr(0, 12), "ALT-X = Exit");
}

} // namespace

} // namespace vektnc
