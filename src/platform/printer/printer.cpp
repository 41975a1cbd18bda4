// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/printer/printer.h"

#include "platform/process/spawn_setup.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace vektnc {

namespace {
using namespace std::chrono_literals;
using SteadyClock = std::chrono::steady_clock;

// Sends bytes to a printer through one descriptor: a device or file opened by name, or the write
// end of a pipe to a started print command. open() closes what was open, then chooses by the first
// character of the name; either way leaves a non-blocking descriptor in fd_. write() relies on
// that: it lets followName() swap a replaced file, then alternates between ::write and poll until
// the bytes are gone or the stall limit passes. close() restores the terminal mode, closes the
// descriptor and then waits briefly for the command.
constexpr const char* DefaultDevices[] = {"/dev/usb/lp0", "/dev/lp0"};
constexpr auto QueueFinishWait = 2s;

std::string described(std::string_view what, int error) {
    return std::string(what) + ": " + std::strerror(error);
}

// Splits at spaces only: a run of spaces counts as one, and quotes have no special meaning, so "lp
// -o  'a b'" gives four words: lp, -o, 'a and b'.
std::vector<std::string> words(std::string_view line) {
    std::vector<std::string> words;
    while (!line.empty()) {
        const std::size_t start = line.find_first_not_of(' ');
        if (start == std::string_view::npos) break;
        line.remove_prefix(start);
        // After the last word find gives npos, which min turns into the length of what is left.
        const std::size_t end = std::min(line.find(' '), line.size());
        words.emplace_back(line.substr(0, end));
        line.remove_prefix(end);
    }
    return words;
}

// A print queue that has gone away makes a write fail with EPIPE instead of raising SIGPIPE,
// which would end the program: the signal is blocked in this thread while the guard lives, and
// one raised by our own write is taken back.
class SigpipeGuard {
public:
    SigpipeGuard() {
        sigemptyset(&pipe_);
        sigaddset(&pipe_, SIGPIPE);
        sigset_t pending;
        sigpending(&pending);
        // A SIGPIPE pending before our write is not ours to remove, and a second one merges with
        // it, so takeBack() then leaves it alone.
        wasPending_ = sigismember(&pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &pipe_, &previous_);
    }
    // A SIGPIPE still pending is delivered here if the old mask lets it through, so takeBack() has
    // to run before the guard goes.
    ~SigpipeGuard() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
    SigpipeGuard(const SigpipeGuard&) = delete;
    SigpipeGuard& operator=(const SigpipeGuard&) = delete;

    void takeBack() {
        if (wasPending_) return;
        const timespec zero{};
        sigtimedwait(&pipe_, nullptr, &zero);
    }

private:
    sigset_t pipe_{}, previous_{};
    bool wasPending_ = false;
};

} // namespace

bool Printer::openConfigured() {
    const char* where = std::getenv("VEKTNC_LPT1");
    return open(where != nullptr ? where : "");
}

bool Printer::open(std::string_view where, int stallMs) {
    close();
    stallMs_ = stallMs;
    error_ = 0;
    bool opened = false;
    if (where.empty()) {
        // The default devices are opened without O_CREAT, so a missing one is not replaced by an
        // ordinary file in /dev.
        for (const char* device : DefaultDevices) {
            if ((opened = openDevice(device, false))) break;
        }
        if (!opened) failure_ = "none of /dev/usb/lp0, /dev/lp0 opens (set VEKTNC_LPT1)";
    } else if (where.front() == '|') {
        opened = startQueue(where.substr(1));
    } else {
        opened = openDevice(std::string(where), true);
    }
    if (opened) {
        // A first default device that failed has left its text here even when the second one
        // opened.
        failure_.clear();
        closeAtEnd_.emplace([this] { close(); });
    }
    return opened;
}

bool Printer::openDevice(const std::string& path, bool create) {
    // O_NONBLOCK lets write() time a stall itself instead of hanging in the kernel; O_NOCTTY keeps
    // a terminal device from becoming the controlling terminal.
    const int flags =
        O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC | O_APPEND | (create ? O_CREAT : 0);
    const int fd = ::open(path.c_str(), flags, 0644);
    if (fd < 0) {
        failure_ = described(path, errno);
        return false;
    }
    struct stat status {};
    // For anything but a regular file file_ stays empty, which makes followName() a no-op.
    if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) file_ = path;
    termios mode{};
    if (isatty(fd) && tcgetattr(fd, &mode) == 0) {
        savedMode_ = mode;
        cfmakeraw(&mode);
        tcsetattr(fd, TCSANOW, &mode);
    }
    fd_ = fd;
    return true;
}

bool Printer::startQueue(std::string_view commandLine) {
    const std::vector<std::string> command = words(commandLine);
    if (command.empty()) {
        failure_ = "VEKTNC_LPT1 names no print command after '|'";
        return false;
    }
    int ends[2];
    // Both ends close on exec; the command keeps only the copy made as its descriptor 0. If it
    // inherited the write end, it would never see the end of its input.
    if (pipe2(ends, O_CLOEXEC) != 0) {
        failure_ = described("pipe", errno);
        return false;
    }
    SpawnSetup setup;
    // The queue reads the pipe; what it says would spoil the screen, so it goes nowhere. In a
    // process group of its own it is out of reach of the terminal's job control.
    posix_spawn_file_actions_adddup2(&setup.actions, ends[0], 0);
    posix_spawn_file_actions_addopen(&setup.actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&setup.actions, 2, "/dev/null", O_WRONLY, 0);
    sigset_t none;
    // The signal mask is inherited across a spawn, so the command gets an empty one whatever this
    // thread blocks.
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&setup.attributes, &none);
    posix_spawnattr_setpgroup(&setup.attributes, 0);
    posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);

    std::vector<char*> argv;
    for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    pid_t child = -1;
    // Looks the command up on PATH and returns the error number itself rather than setting errno.
    const int spawned =
        posix_spawnp(&child, argv[0], &setup.actions, &setup.attributes, argv.data(), environ);
    ::close(ends[0]);
    if (spawned != 0) {
        ::close(ends[1]);
        failure_ = described(command.front(), spawned);
        return false;
    }
    // The two ends of a pipe carry separate status flags, so the command still reads a blocking
    // input.
    fcntl(ends[1], F_SETFL, fcntl(ends[1], F_GETFL) | O_NONBLOCK);
    fd_ = ends[1];
    child_ = child;
    return true;
}

bool Printer::followName() {
    const FileAtName at = file_.empty() ? FileAtName::Same : FileNamed(fd_, file_);
    if (at == FileAtName::Same) return true;
    const int fd = ::open(file_.c_str(),
                          O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC | O_APPEND | O_CREAT, 0644);
    // The old descriptor stays in fd_ on failure, so the next write tries the name again.
    if (fd < 0) {
        error_ = errno;
        return false;
    }
    ::close(std::exchange(fd_, fd));
    reopened_ = at;
    return true;
}

void Printer::close() {
    closeAtEnd_.reset();
    file_.clear();
    if (fd_ >= 0) {
        // Needs the descriptor still open, so it comes before the close.
        if (savedMode_) tcsetattr(fd_, TCSANOW, &*savedMode_);
        ::close(fd_);
        fd_ = -1;
    }
    savedMode_.reset();
    if (child_ > 0) {
        // The queue has its end of input; a job it still submits gets a moment, a queue that
        // hangs does not hold the program up.
        const auto giveUp = SteadyClock::now() + QueueFinishWait;
        // waitpid gives 0 only while the command runs; its end or an error leaves the loop at
        // once.
        while (waitpid(child_, nullptr, WNOHANG) == 0 && SteadyClock::now() < giveUp) {
            std::this_thread::sleep_for(5ms);
        }
        child_ = -1;
    }
    failure_ = "not opened";
}

bool Printer::write(std::string_view bytes) {
    if (fd_ < 0) {
        error_ = EBADF;
        return false;
    }
    if (!followName()) return false;
    SigpipeGuard guard;
    // The limit counts from the last accepted byte, not from the start: at 5000 ms, a printer
    // taking a byte every 4 seconds never times out.
    auto lastProgress = SteadyClock::now();
    bool pollSaidReady = false;
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
        if (written > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(written));
            lastProgress = SteadyClock::now();
            pollSaidReady = false;
            continue;
        }
        if (written < 0 && errno == EINTR) continue;
        if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            const auto stalled = std::chrono::duration_cast<std::chrono::milliseconds>(
                                     SteadyClock::now() - lastProgress)
                                     .count();
            if (stalled >= stallMs_) {
                error_ = ETIMEDOUT;
                return false;
            }
            // Some printer drivers always report room; then wait a little between tries.
            if (pollSaidReady) std::this_thread::sleep_for(5ms);
            // Waits at most 50 ms, or what is left of the limit: 4980 of 5000 ms stalled gives 20.
            // The check above keeps this positive; a negative time would make poll wait without
            // end.
            pollfd room{fd_, POLLOUT, 0};
            pollSaidReady =
                poll(&room, 1, static_cast<int>(std::min<long>(50, stallMs_ - stalled))) > 0;
            continue;
        }
        // A write that returns 0 sets no errno, so it is reported as EIO.
        error_ = written < 0 ? errno : EIO;
        if (error_ == EPIPE) guard.takeBack();
        return false;
    }
    return true;
}

} // namespace vektnc
