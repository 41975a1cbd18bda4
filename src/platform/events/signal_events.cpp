// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/events/signal_events.h"

#include "platform/events/program_end.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace vektnc {

namespace {

std::atomic<int> pendingTermination{0};
// The thread that set up the watch: the one whose blocking calls a request must interrupt.
pthread_t watchingThread;
std::atomic<bool> watchingThreadSet{false};
int recordingWatches = 0;
std::atomic<bool> pendingResize{false};
std::atomic<int> pendingStop{0};
std::atomic<bool> pendingContinue{false};
std::atomic<int> pipeWriteFd{-1};
std::atomic<int> alsoWakeFd{-1};

int pipeReadFd() {
    static const int readFd = [] {
        int fds[2];
        if (pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) FatalIoError(errno, "the signal pipe");
        pipeWriteFd.store(fds[1]);
        return fds[0];
    }();
    return readFd;
}

std::function<void()>& resizeHandler() {
    static std::function<void()> handler;
    return handler;
}

std::function<void(int)>& terminationHandler() {
    static std::function<void(int)> handler;
    return handler;
}

void record(int signal) {
    const int savedErrno = errno;
    if (watchingThreadSet.load() && !pthread_equal(pthread_self(), watchingThread)) {
        pthread_kill(watchingThread, signal);
        errno = savedErrno;
        return;
    }
    if (signal == SIGWINCH)
        pendingResize.store(true);
    else if (signal == SIGCONT)
        pendingContinue.store(true);
    else if (signal == SIGTSTP || signal == SIGTTIN || signal == SIGTTOU)
        pendingStop.store(signal);
    else if (signal != SIGCHLD) // a child's change only wakes: the wait for the child looks
        pendingTermination.store(signal);
    const char byte = static_cast<char>(signal);
    [[maybe_unused]] const auto written = write(pipeWriteFd.load(), &byte, 1);
    if (const int fd = alsoWakeFd.load(); fd >= 0) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto woken = write(fd, &one, sizeof one);
    }
    errno = savedErrno;
}

struct StopAndContinue {
    int id;
    std::function<void()> stopping, continued;
};

struct JobControl {
    std::vector<StopAndContinue> handlers;
    int nextId = 1;
};

JobControl& jobControl() {
    static JobControl control;
    return control;
}

// The handlers first, then the stop itself: the signal's default action, taken at once. The
// call returns once the program is continued (or at once where the stop does not apply, in a
// process group that no shell controls), and the continue handlers then run as for a SIGCONT.
void stopNow(int signal) {
    const std::vector<StopAndContinue> handlers = jobControl().handlers;
    for (auto it = handlers.rbegin(); it != handlers.rend(); ++it) it->stopping();
    struct sigaction stop {};
    struct sigaction previous {};
    stop.sa_handler = SIG_DFL;
    sigemptyset(&stop.sa_mask);
    sigaction(signal, &stop, &previous);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    raise(signal);
    sigaction(signal, &previous, nullptr);
    pendingContinue.store(true);
}

void runContinued() {
    const std::vector<StopAndContinue> handlers = jobControl().handlers;
    for (const StopAndContinue& handler : handlers) handler.continued();
}

} // namespace

namespace SignalEvents {

int WakeFd() {
    return pipeReadFd();
}

void Handle() {
    char buffer[64];
    while (read(pipeReadFd(), buffer, sizeof buffer) > 0) {}
    CheckTermination();
    CheckJobControl();
    if (pendingResize.exchange(false) && resizeHandler()) resizeHandler()();
}

void CheckJobControl() {
    // A continue handler may meet a stop (the terminal taken from the background), acted on
    // in turn.
    for (;;) {
        if (const int stop = pendingStop.exchange(0); stop != 0)
            stopNow(stop);
        else if (pendingContinue.exchange(false))
            runContinued();
        else
            return;
    }
}

void AlsoWake(int eventFd) {
    alsoWakeFd.store(eventFd);
}

bool Pending() {
    return TerminationPending() || pendingResize.load() || pendingStop.load() != 0 ||
           pendingContinue.load();
}

bool TerminationPending() {
    return pendingTermination.load() != 0;
}

void CheckTermination() {
    // Taken once: the end hooks may wait themselves and must not end the program again.
    if (pendingTermination.load(std::memory_order_relaxed) == 0) return;
    const int signal = pendingTermination.exchange(0);
    if (signal == 0) return;
    // The handler is taken out first: a request while it runs ends the program at once.
    if (std::function<void(int)> handler = std::exchange(terminationHandler(), nullptr))
        handler(signal);
    EndProgram(128 + signal);
}

void EndAsAsked() {
    if (std::function<void(int)> handler = std::exchange(terminationHandler(), nullptr)) handler(0);
    EndProgram(0);
}

void SetResizeHandler(std::function<void()> handler) {
    resizeHandler() = std::move(handler);
}

} // namespace SignalEvents

OnStopAndContinue::OnStopAndContinue(std::function<void()> stopping,
                                     std::function<void()> continued)
    : id_(jobControl().nextId++) {
    jobControl().handlers.push_back({id_, std::move(stopping), std::move(continued)});
}

OnStopAndContinue::~OnStopAndContinue() {
    std::erase_if(jobControl().handlers,
                  [this](const StopAndContinue& handler) { return handler.id == id_; });
}

OnTermination::OnTermination(std::function<void(int signal)> handler) {
    terminationHandler() = std::move(handler);
}

OnTermination::~OnTermination() {
    terminationHandler() = nullptr;
}

SignalWatch::SignalWatch(std::initializer_list<int> signals, Disposition disposition)
    : SignalWatch(std::vector<int>(signals), disposition) {}

SignalWatch::SignalWatch(const std::vector<int>& signals, Disposition disposition) {
    pipeReadFd();
    recording_ = disposition == Disposition::Record;
    if (recording_ && recordingWatches++ == 0) {
        watchingThread = pthread_self();
        watchingThreadSet.store(true);
    }
    struct sigaction action {};
    action.sa_handler = disposition == Disposition::Ignore ? SIG_IGN : record;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a call that blocks (an open of a FIFO, a wait for a child) must return to
    // let the request be acted on, rather than wait on past it.
    action.sa_flags = 0;
    for (int signal : signals) {
        struct sigaction old {};
        sigaction(signal, &action, &old);
        previous_.emplace_back(signal, old);
    }
}

SignalWatch::~SignalWatch() {
    for (const auto& [signal, old] : previous_) sigaction(signal, &old, nullptr);
    if (recording_ && --recordingWatches == 0) watchingThreadSet.store(false);
}

} // namespace vektnc
