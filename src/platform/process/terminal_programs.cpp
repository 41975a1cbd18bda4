// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/process/terminal_programs.h"

#include "platform/events/program_end.h"
#include "platform/events/signal_events.h"
#include "platform/filesystem/write_all.h"
#include "platform/process/program_output.h"
#include "platform/process/spawn_setup.h"
#include "platform/terminal/terminal_console.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <memory>
#include <poll.h>
#include <pthread.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace vektnc {

namespace {
std::string joined(const std::string& dir, std::string_view name) {
    std::string path = dir;
    path.push_back('/');
    path.append(name);
    return path;
}

bool isProgram(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           access(path.c_str(), X_OK) == 0;
}

// In one directory: the exact spelling, else the first name that matches without case.
std::string findInDirectory(const std::string& dir, const std::string& name) {
    if (const std::string exact = joined(dir, name); isProgram(exact)) return exact;
    std::unique_ptr<DIR, int (*)(DIR*)> listing(opendir(dir.c_str()), closedir);
    if (!listing) return {};
    while (const dirent* entry = readdir(listing.get())) {
        if (strcasecmp(entry->d_name, name.c_str()) != 0) continue;
        const std::string path = joined(dir, entry->d_name);
        if (isProgram(path)) return path;
    }
    return {};
}

std::string environmentValue(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// How long a program that was passed a hang-up may take to end before it is killed.
constexpr int HangUpGraceMs = 3000;

enum class ChildWait { Ended, Stopped, Interrupted };

// Waits until the child has ended (a process descriptor makes that readable), at most `ms`
// (-1: for ever) or, when `orSignal`, until a signal arrives or the child stops (by the signal
// put in `stopSignal`); Ended once it has ended, reaped.
ChildWait awaitEnd(pid_t child, int pidFd, int ms, bool orSignal, int* stopSignal = nullptr) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(std::max(ms, 0));
    for (;;) {
        int status = 0;
        const pid_t ended = waitpid(child, &status, orSignal ? WNOHANG | WUNTRACED : WNOHANG);
        if (ended == child && WIFSTOPPED(status)) {
            if (stopSignal != nullptr) *stopSignal = WSTOPSIG(status);
            return ChildWait::Stopped;
        }
        if (ended == child || (ended < 0 && errno != EINTR)) return ChildWait::Ended;
        if (orSignal && SignalEvents::Pending()) return ChildWait::Interrupted;
        int left = -1;
        if (ms >= 0) {
            left = static_cast<int>(
                std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count());
            if (left <= 0) return ChildWait::Interrupted;
        }
        // Without a process descriptor (an old kernel), the child is looked at every 100 ms.
        const int slice = pidFd >= 0 ? left : left < 0 ? 100 : std::min(left, 100);
        pollfd fds[2] = {{pidFd, POLLIN, 0}, {SignalEvents::WakeFd(), POLLIN, 0}};
        // A signal (the child's change among them) is for the caller to handle.
        if (poll(fds, orSignal ? 2 : 1, slice) > 0 && fds[1].revents) return ChildWait::Interrupted;
    }
}

// An end of this program is passed on to the child's process group as a hang-up; what is still
// there after a few seconds is killed.
void hangUp(pid_t child, int pidFd) {
    kill(-child, SIGHUP);
    kill(-child, SIGCONT); // a stopped program takes the hang-up only once it runs
    if (awaitEnd(child, pidFd, HangUpGraceMs, false) == ChildWait::Ended) return;
    kill(-child, SIGKILL);
    while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {}
}

// The terminal's foreground to the group `group` (a background group may set it only with
// SIGTTOU held off).
void giveForeground(int fd, pid_t group) {
    if (tcgetpgrp(fd) == group) return;
    sigset_t ttou, previous;
    sigemptyset(&ttou);
    sigaddset(&ttou, SIGTTOU);
    pthread_sigmask(SIG_BLOCK, &ttou, &previous);
    tcsetpgrp(fd, group);
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

// Waits for the child's end. A resize meanwhile is acted on at once; an end request is passed
// on to the child first, and acted on by the caller's next wait, with the terminal taken back.
// As a shell's job, the child may stop (Ctrl-Z at the terminal): then this program stops too,
// so that the user's shell takes the terminal; continued in the foreground, it gives the
// terminal to the child again and continues it. Stopped from elsewhere, this program stops
// the child with it. A child that met the terminal from the background while this program was
// stopped is continued once the terminal is its own again.
void waitPassingEnd(pid_t child, int terminalFd) {
    const int pidFd = static_cast<int>(syscall(SYS_pidfd_open, child, 0));
    // Should the program end from elsewhere meanwhile, the child does not outlive it.
    const ProgramEndHook endChild([child, pidFd] { hangUp(child, pidFd); });
    const SignalWatch childChanges({SIGCHLD});
    const auto passForeground = [child, terminalFd] {
        if (tcgetpgrp(terminalFd) != getpgrp() && tcgetpgrp(terminalFd) != child) return false;
        giveForeground(terminalFd, child);
        kill(-child, SIGCONT);
        return true;
    };
    // The child is this program's job too: it stops with it (a reader it left blocked would
    // take the lines typed to the user's shell meanwhile).
    const OnStopAndContinue passOn([child] { kill(-child, SIGSTOP); }, passForeground);
    int stopSignal = 0;
    for (ChildWait wait;
         (wait = awaitEnd(child, pidFd, -1, true, &stopSignal)) != ChildWait::Ended;) {
        if (SignalEvents::TerminationPending()) {
            hangUp(child, pidFd);
            break;
        }
        const bool metTheTerminal = stopSignal == SIGTTIN || stopSignal == SIGTTOU;
        if (wait == ChildWait::Stopped && !(metTheTerminal && passForeground())) raise(SIGTSTP);
        SignalEvents::Handle();
    }
    if (pidFd >= 0) close(pidFd);
}

} // namespace

std::string FindOnPath(std::string_view name, std::string_view path) {
    const std::string wanted(name);
    if (wanted.empty()) return {};
    if (wanted.find('/') != std::string::npos) return wanted;
    std::size_t from = 0;
    for (;;) {
        const std::size_t end = path.find(':', from);
        const std::string_view entry = path.substr(from, end == path.npos ? path.npos : end - from);
        // An empty entry is the current directory.
        const std::string dir = entry.empty() ? std::string(".") : std::string(entry);
        if (std::string found = findInDirectory(dir, wanted); !found.empty()) return found;
        if (end == std::string_view::npos) return {};
        from = end + 1;
    }
}

TerminalPrograms::TerminalPrograms(TerminalConsole& console, int outputFd)
    : console_(console), outputFd_(outputFd) {}

int TerminalPrograms::runToFile(const std::vector<std::string>& arguments,
                                const std::string& outputFile, int timeoutMs) {
    return RunProgramToFile(arguments, outputFile, timeoutMs);
}

std::string TerminalPrograms::commandInterpreter() {
    for (const char* variable : {"COMSPEC", "SHELL"}) {
        if (std::string value = environmentValue(variable); !value.empty()) return value;
    }
    return "/bin/sh";
}

std::string TerminalPrograms::findProgram(std::string_view name) {
    const char* path = std::getenv("PATH");
    return FindOnPath(name, path != nullptr ? path : "/usr/bin:/bin");
}

int TerminalPrograms::runOnTerminal(const std::vector<std::string>& arguments,
                                    std::string_view banner) {
    if (arguments.empty() || arguments.front().empty()) return ENOENT;
    const std::vector<char*> argv = ArgumentVector(arguments);

    console_.suspend();
    WriteAll(outputFd_, banner);
    pid_t child = -1;
    int spawned = 0;
    {
        // A process group of its own in the terminal's foreground, as a shell runs a job: the
        // terminal's Ctrl-C and Ctrl-\ reach it alone, and a hang-up reaches all it started.
        SpawnSetup setup;
        setup.defaultSignals(POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&setup.attributes, 0);
        posix_spawn_file_actions_addtcsetpgrp_np(&setup.actions, outputFd_);
        spawned =
            posix_spawn(&child, argv[0], &setup.actions, &setup.attributes, argv.data(), environ);
    }
    if (spawned == ENOTTY) {
        // Not this program's controlling terminal: the program runs in this one's group.
        SpawnSetup setup;
        setup.defaultSignals();
        spawned =
            posix_spawn(&child, argv[0], &setup.actions, &setup.attributes, argv.data(), environ);
    }
    if (spawned == 0) waitPassingEnd(child, outputFd_);
    giveForeground(outputFd_, getpgrp());
    console_.resume();
    return spawned;
}

} // namespace vektnc
