#include "platform/events/signal_events.h"

#include "platform/events/program_end.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>
#include <utility>

namespace vektnc {

namespace {

std::atomic<int> pendingTermination{0};
// The thread that set up the watch: the one whose blocking calls a request must interrupt.
pthread_t watchingThread;
std::atomic<bool> watchingThreadSet{false};
int recordingWatches = 0;
std::atomic<bool> pendingResize{false};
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
    else
        pendingTermination.store(signal);
    const char byte = static_cast<char>(signal);
    [[maybe_unused]] const auto written = write(pipeWriteFd.load(), &byte, 1);
    if (const int fd = alsoWakeFd.load(); fd >= 0) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto woken = write(fd, &one, sizeof one);
    }
    errno = savedErrno;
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
    if (pendingResize.exchange(false) && resizeHandler()) resizeHandler()();
}

void AlsoWake(int eventFd) {
    alsoWakeFd.store(eventFd);
}

bool Pending() {
    return TerminationPending() || pendingResize.load();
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
