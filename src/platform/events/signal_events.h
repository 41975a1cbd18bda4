// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Signals as events for the program's waits. A handler does no work: it records the signal and
// writes a byte to a self-pipe, whose read end every blocking wait polls. The wait that wakes
// then acts in the program's own flow: a termination request (any of EndSignals) ends the
// program through EndProgram(128 + signal), so the end hooks run; a resize (SIGWINCH) runs the
// handler the console registered; a stop (any of StopSignals) runs the stop handlers, then
// stops the program as the signal's default action would, and a continue (SIGCONT, also after
// a SIGSTOP, which no handler sees) runs the continue handlers; a SIGCHLD, where watched, only
// wakes the waits. A signal that another thread
// takes is passed on to the thread that set up the watch, and no call is restarted after it: a
// blocking call there returns EINTR, and the request is acted on.

#include <csignal>
#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

namespace vektnc {

namespace SignalEvents {

// Every signal whose default action would end the program without giving the terminal back,
// other than the crashes (which the terminal session restores from its handler) and SIGPIPE and
// SIGXFSZ, which the program ignores: a write then fails with EPIPE or EFBIG and is handled as
// the failed write it is.
inline const std::vector<int>& EndSignals() {
    static const std::vector<int> signals = [] {
        std::vector<int> list{SIGTERM, SIGHUP,  SIGINT,  SIGQUIT,   SIGUSR1,
                              SIGUSR2, SIGALRM, SIGTRAP, SIGVTALRM, SIGPROF,
                              SIGIO,   SIGPWR,  SIGXCPU, SIGSYS,    SIGSTKFLT};
        for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) list.push_back(signal);
        return list;
    }();
    return signals;
}

// The stops of job control, which a handler may act on before stopping: a stop asked for
// (SIGTSTP), a read or a mode change of the terminal from the background (SIGTTIN, SIGTTOU).
// SIGCONT is watched with them.
inline const std::vector<int>& JobControlSignals() {
    static const std::vector<int> signals{SIGTSTP, SIGTTIN, SIGTTOU, SIGCONT};
    return signals;
}

// Readable after a watched signal arrived.
int WakeFd();
// For a wait that found WakeFd() readable, or was interrupted: empties the pipe, then ends the
// program on a termination request, stops it on a stop (and returns once it is continued), or
// runs the resize handler after a resize.
void Handle();
// Acts on a stop or a continue that arrived (as Handle does); cheap enough for every pass.
void CheckJobControl();
// Acts on a termination request that arrived; cheap enough for every pass. The handler set
// by OnTermination runs once (it ends the program in its own way); without one, or at a
// second request while it runs, the program ends through EndProgram(128 + signal).
void CheckTermination();
// The operator's own end where no prompt can be shown (Alt-X while the terminal is too
// small): the handler set by OnTermination runs as for a signal, with signal 0, and the
// program ends with exit code 0.
[[noreturn]] void EndAsAsked();

// A wait that sleeps on an eventfd of its own (-1: none) has it signalled by every watched
// signal as well, so that it need not watch the pipe beside it; Pending() tells such a wait,
// before it sleeps, of a signal that came earlier, and Handle() then acts on it.
void AlsoWake(int eventFd);
bool Pending();
// A termination request has arrived and not yet been acted on.
bool TerminationPending();

void SetResizeHandler(std::function<void()> handler);

} // namespace SignalEvents

// Sets what is done, while it lives, before the program stops and after it is continued: the
// stop handlers run newest first, the continue handlers oldest first.
class OnStopAndContinue {
public:
    OnStopAndContinue(std::function<void()> stopping, std::function<void()> continued);
    ~OnStopAndContinue();
    OnStopAndContinue(const OnStopAndContinue&) = delete;
    OnStopAndContinue& operator=(const OnStopAndContinue&) = delete;

private:
    int id_;
};

// Sets the handler of termination requests while it lives.
class OnTermination {
public:
    explicit OnTermination(std::function<void(int signal)> handler);
    ~OnTermination();
    OnTermination(const OnTermination&) = delete;
    OnTermination& operator=(const OnTermination&) = delete;
};

// Routes signals to SignalEvents (or, for Disposition::Ignore, ignores them) while it lives, and
// puts the previous handlers back after.
class SignalWatch {
public:
    enum class Disposition { Record, Ignore };
    explicit SignalWatch(std::initializer_list<int> signals,
                         Disposition disposition = Disposition::Record);
    explicit SignalWatch(const std::vector<int>& signals,
                         Disposition disposition = Disposition::Record);
    ~SignalWatch();
    SignalWatch(const SignalWatch&) = delete;
    SignalWatch& operator=(const SignalWatch&) = delete;

private:
    std::vector<std::pair<int, struct sigaction>> previous_;
    bool recording_ = false;
};

} // namespace vektnc
