// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Ending the processes a test started, by their PIDs, and waiting for them with a bound, so that a
// test never leaves one behind nor hangs on one that will not end; and the programs it starts,
// owned until they are ended so.

#include "program_start.h"

#include <sys/types.h>

#include <csignal>
#include <functional>
#include <string>
#include <vector>

namespace vektnc {

// Sends `signal` to the test's child `pid` and waits for it, at most `graceMs` (every bound here
// is scaled: ScaledMs); a child still there then is killed (SIGKILL), waited for, and reported
// as a test failure. Returns the wait status (-1 when `pid` is not a child).
int EndChild(pid_t pid, int signal, int graceMs = EventBoundMs);

// Waits at most `graceMs` for a child that should end by itself; then as EndChild with SIGKILL.
int AwaitChild(pid_t pid, int graceMs = 30000);

// The exit code a wait status tells, as a shell gives it: 128 + the signal for a child that a
// signal ended; -1 for no status (-1).
int ExitCodeOf(int status);

// A process that is not the test's child (a program in a tmux pane), known by its PID and its
// start time, so that a PID used again is not taken for it.
struct ForeignProcess {
    pid_t pid = -1;
    unsigned long long startTime = 0;
    static ForeignProcess of(pid_t pid);
    // Gone, or ended and waiting for its parent to reap it.
    bool gone() const;
    // Stopped by a signal (SIGSTOP, SIGTSTP, ...).
    bool stopped() const;
};

// The children of `pid`, and every process below it (its children, theirs, ...), from /proc.
std::vector<ForeignProcess> ChildrenOf(pid_t pid);
std::vector<ForeignProcess> DescendantsOf(pid_t pid);

// Waits until every one of `processes` is gone, polling /proc for at most `graceMs`; then kills
// what is left (SIGKILL), waits once more and reports each survivor as a test failure, naming
// `what`.
void AwaitGone(const std::vector<ForeignProcess>& processes, const std::string& what,
               int graceMs = 30000);

// A program the test started, ended by `endSignal` and waited for (EndChild) when the object
// ends, unless it was ended or waited for before.
class ChildProgram {
public:
    ChildProgram() = default;
    explicit ChildProgram(const ProgramStart& start, int endSignal = SIGTERM)
        : pid_(start.spawn()), endSignal_(endSignal) {}
    ~ChildProgram() { end(endSignal_); }
    ChildProgram(ChildProgram&& other) noexcept;
    ChildProgram& operator=(ChildProgram&& other) noexcept;

    pid_t pid() const { return pid_; }
    // As AwaitReady.
    bool awaitReady(const std::function<bool()>& ready, int graceMs = EventBoundMs) {
        return AwaitReady(pid_, ready, graceMs);
    }
    // The wait status after `signal` (a program that does not end is killed, and that fails the
    // test); -1 when there is none.
    int end(int signal);
    // The wait status of a program that ends by itself, waited for at most `graceMs`.
    int wait(int graceMs = 30000);
    // The exit code (ExitCodeOf) of a program that ends by itself, waited for as by wait.
    int exitCode() { return ExitCodeOf(wait()); }

private:
    pid_t pid_ = -1;
    int endSignal_ = SIGTERM;
};

} // namespace vektnc
