// SPDX-License-Identifier: GPL-2.0-or-later
#include "child_process.h"

#include "temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <utility>
#include <vector>

namespace vektnc {

namespace {
using Clock = std::chrono::steady_clock;

// The wait status once the child has ended within `ms`; -2 when it has not.
int waitFor(pid_t pid, int ms) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(ScaledMs(ms));
    for (;;) {
        int status = 0;
        // With WNOHANG this gives 0 while the child still runs. It comes before the look at the
        // clock, so even a bound of 0 ms checks the child once.
        const pid_t ended = waitpid(pid, &status, WNOHANG);
        if (ended == pid) return status;
        // The PID is not a child of ours, or was already reaped: there is no status to wait for.
        if (ended < 0 && errno != EINTR) return -1;
        if (Clock::now() >= deadline) return -2;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

int killAndReap(pid_t pid, int status, const char* why) {
    // Only -2, the mark of waitFor for a child still running, leads to the kill; a real status and
    // -1 pass through unchanged.
    if (status != -2) return status;
    ADD_FAILURE() << "process " << pid << " " << why << ": killed";
    kill(pid, SIGKILL);
    // This wait needs no bound, since a process cannot catch or ignore SIGKILL. It also reaps the
    // child, so no zombie stays.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    return status;
}

// Fields of /proc/<pid>/stat after the command's closing parenthesis: state is the first,
// the start time the twentieth.
bool statOf(pid_t pid, char& state, unsigned long long& startTime) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The last parenthesis is sought because the command's name may itself hold spaces and
    // parentheses, as in "12 (a) b) S 1 ...". A process that is gone gives an empty text and so
    // false.
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos) return false;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    fields >> state;
    // Skips fields 2 to 19, eighteen of them, so that the next one read is the twentieth.
    for (int i = 2; i < 20 && fields >> field; ++i) {}
    return static_cast<bool>(fields >> startTime);
}
// What a process is and where it waits, for a report: its program, its state and its kernel
// wait channel.
std::string describe(pid_t pid) {
    const std::string at = "/proc/" + std::to_string(pid) + "/";
    std::string command = ReadFile(at + "cmdline");
    // The arguments in cmdline are each ended by a NUL: "cat", "x" becomes "cat x " and the state
    // follows.
    std::replace(command.begin(), command.end(), '\0', ' ');
    char state = 0;
    unsigned long long start = 0;
    statOf(pid, state, start);
    return command + "state " + std::string(1, state) + ", waiting in " + ReadFile(at + "wchan");
}
} // namespace

int EndChild(pid_t pid, int signal, int graceMs) {
    // Signalling PID 0 or -1 would reach a whole process group or every process we may signal. The
    // check also makes ending an empty ChildProgram harmless.
    if (pid <= 0) return -1;
    kill(pid, signal);
    return killAndReap(pid, waitFor(pid, graceMs), "did not end at its signal");
}

int AwaitChild(pid_t pid, int graceMs) {
    if (pid <= 0) return -1;
    return killAndReap(pid, waitFor(pid, graceMs), "did not end by itself");
}

int ExitCodeOf(int status) {
    // An exit with 3 gives 3, and an end by SIGKILL (9) gives 137. The status -1 matches neither
    // test.
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

ForeignProcess ForeignProcess::of(pid_t pid) {
    ForeignProcess process{pid, 0};
    char state = 0;
    // With the PID at -1, gone() is true at once and stopped() is false.
    if (!statOf(pid, state, process.startTime)) process.pid = -1;
    return process;
}

bool ForeignProcess::gone() const {
    char state = 0;
    unsigned long long start = 0;
    if (pid <= 0 || !statOf(pid, state, start)) return true;
    // Another start time means that the PID now belongs to a newer process. Z is a zombie, X a
    // dead process.
    return start != startTime || state == 'Z' || state == 'X';
}

bool ForeignProcess::stopped() const {
    char state = 0;
    unsigned long long start = 0;
    return pid > 0 && statOf(pid, state, start) && start == startTime && state == 'T';
}

std::vector<ForeignProcess> ChildrenOf(pid_t pid) {
    std::vector<ForeignProcess> children;
    std::ifstream list("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) +
                       "/children");
    for (pid_t child; list >> child;) children.push_back(ForeignProcess::of(child));
    return children;
}

std::vector<ForeignProcess> DescendantsOf(pid_t pid) {
    std::vector<ForeignProcess> found = ChildrenOf(pid);
    // The list grows while it is walked, level by level, hence an index: insert may move the
    // elements and would break an iterator. Call this while the ancestors still live, since
    // orphans are given a new parent and are no longer found below.
    for (std::size_t i = 0; i < found.size(); ++i) {
        const std::vector<ForeignProcess> below = ChildrenOf(found[i].pid);
        found.insert(found.end(), below.begin(), below.end());
    }
    return found;
}

void AwaitGone(const std::vector<ForeignProcess>& processes, const std::string& what, int graceMs) {
    const auto allGone = [&] {
        for (const ForeignProcess& process : processes)
            if (!process.gone()) return false;
        return true;
    };
    const auto deadline = Clock::now() + std::chrono::milliseconds(ScaledMs(graceMs));
    // Polled through /proc, as waitpid works only for our own children.
    while (!allGone() && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (allGone()) return;
    for (const ForeignProcess& process : processes) {
        if (process.gone()) continue;
        // Described before the kill, while /proc can still tell what it was doing.
        ADD_FAILURE() << what << ": process " << process.pid << " (" << describe(process.pid)
                      << ") still runs: killed";
        kill(process.pid, SIGKILL);
    }
    const auto killedBy = Clock::now() + Scaled(std::chrono::seconds(2));
    while (!allGone() && Clock::now() < killedBy)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    for (const ForeignProcess& process : processes)
        if (!process.gone()) ADD_FAILURE() << what << ": process " << process.pid << " survives";
}

// The source is left with -1, so its destructor has nothing to end.
ChildProgram::ChildProgram(ChildProgram&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)), endSignal_(other.endSignal_) {}

ChildProgram& ChildProgram::operator=(ChildProgram&& other) noexcept {
    if (this != &other) {
        // The program owned so far is ended and reaped first, or its PID would be lost. Without
        // the self-check above, a self-move would end the program it should keep.
        end(endSignal_);
        pid_ = std::exchange(other.pid_, -1);
        endSignal_ = other.endSignal_;
    }
    return *this;
}

int ChildProgram::end(int signal) {
    // The PID is given up before the wait, so a later end or the destructor cannot signal a number
    // that the system may have used again.
    return EndChild(std::exchange(pid_, -1), signal);
}

int ChildProgram::wait(int graceMs) {
    return AwaitChild(std::exchange(pid_, -1), graceMs);
}

} // namespace vektnc
