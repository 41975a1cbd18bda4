// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/process/program_output.h"

#include "platform/events/program_end.h"
#include "platform/events/signal_events.h"
#include "platform/filesystem/regular_file.h"
#include "platform/process/spawn_setup.h"

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

// Runs a program with its standard output going into a file and waits for it within a time limit.
// RunProgramToFile opens the file, sets up the descriptors and the process group and starts the
// child; waitOrStop then alternates a non-blocking waitpid with a short poll on the signal pipe.
// The child's group number equals its pid, which is why a kill of the negated pid reaches the
// whole group.
extern char** environ;

namespace vektnc {

namespace {
constexpr int PollMs = 10;

class OutputFd {
public:
    explicit OutputFd(const std::string& path)
        : fd_(OpenRegularFile(path, O_WRONLY | O_CREAT | O_TRUNC)) {}
    ~OutputFd() {
        if (fd_ >= 0) close(fd_);
    }
    OutputFd(const OutputFd&) = delete;
    OutputFd& operator=(const OutputFd&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// A monotonic clock keeps a change of the system time from moving the deadline.
std::int64_t monotonicMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Waits for the child's end, watching the signal pipe meanwhile; stops its whole process group
// after the time-out, and when this program ends first.
int waitOrStop(pid_t child, int timeoutMs) {
    const ProgramEndHook stopChild([child] { kill(-child, SIGKILL); });
    const std::int64_t deadline = monotonicMs() + timeoutMs;
    for (;;) {
        const pid_t ended = waitpid(child, nullptr, WNOHANG);
        // An error such as ECHILD also ends the wait, as there is no child left to wait for.
        if (ended == child || (ended < 0 && errno != EINTR)) return 0;
        if (monotonicMs() >= deadline) {
            kill(-child, SIGKILL);
            // SIGKILL cannot be caught, so this blocking wait is short; it reaps the child so that
            // no zombie stays.
            while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {}
            return ETIMEDOUT;
        }
        // The poll is also the loop's pause: up to 10 ms between looks at the child.
        pollfd wake{SignalEvents::WakeFd(), POLLIN, 0};
        if (poll(&wake, 1, PollMs) > 0) SignalEvents::Handle();
    }
}
} // namespace

int RunProgramToFile(const std::vector<std::string>& arguments, const std::string& outputFile,
                     int timeoutMs) {
    if (arguments.empty() || arguments.front().empty()) return ENOENT;
    const OutputFd output(outputFile);
    if (output.get() < 0) return errno;
    SpawnSetup setup;
    // A process group of its own, so that a stop reaches whatever it started.
    setup.defaultSignals(POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&setup.attributes, 0);
    posix_spawn_file_actions_addopen(&setup.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // The copy made by dup2 stays open across the exec.
    posix_spawn_file_actions_adddup2(&setup.actions, output.get(), STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&setup.actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const std::vector<char*> argv = ArgumentVector(arguments);
    pid_t child = -1;
    if (const int error =
            posix_spawn(&child, argv[0], &setup.actions, &setup.attributes, argv.data(), environ))
        return error;
    return waitOrStop(child, timeoutMs);
}

} // namespace vektnc
