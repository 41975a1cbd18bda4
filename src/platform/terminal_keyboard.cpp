/*
 * Reads the terminal without blocking and queues the codes of one decoded key at a time. Both
 * keyPressed() and readKey() run readAvailable() and then decode(), but only readKey() sleeps and
 * removes a code. Two clocks are in use: the coarse one limits how often keyPressed() looks at the
 * descriptor, the precise one times the escape wait. Times from one must not be compared with
 * times from the other.
 */
#include "platform/terminal_keyboard.h"

#include "platform/program_end.h"
#include "platform/signal_events.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <poll.h>
#include <string_view>
#include <unistd.h>

namespace vektnc {

namespace {
std::int64_t NowMs(clockid_t clock) {
    timespec ts{};
    clock_gettime(clock, &ts);
    // The seconds are widened before multiplying; 3 s and 250999999 ns give 3250.
    return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}
} // namespace

TerminalKeyboard::TerminalKeyboard(int inputFd, int escapeMs) : fd_(inputFd), escapeMs_(escapeMs) {}

bool TerminalKeyboard::keyPressed() {
    SignalEvents::checkTermination();
    if (!codes_.empty()) return true;
    // The coarse clock is read without entering the kernel; it moves every few milliseconds.
    const std::int64_t now = NowMs(CLOCK_MONOTONIC_COARSE);
    if (now >= nextCheckMs_ || partial_) {
        // As the coarse clock moves in steps, this allows one look per step unless a sequence is
        // pending.
        nextCheckMs_ = now + 1;
        readAvailable();
    }
    return decode();
}

std::uint8_t TerminalKeyboard::readKey() {
    for (;;) {
        SignalEvents::checkTermination();
        readAvailable();
        if (decode()) {
            const std::uint8_t code = codes_.front();
            codes_.pop_front();
            return code;
        }
        // The wake descriptor is watched too, so a signal ends the sleep; after handling it the
        // loop checks for termination again.
        std::array<pollfd, 2> fds = {{{fd_, POLLIN, 0}, {SignalEvents::wakeFd(), POLLIN, 0}}};
        if (poll(fds.data(), fds.size(), msUntilDecision()) > 0 && fds[1].revents)
            SignalEvents::handle();
    }
}

int TerminalKeyboard::msUntilDecision() const {
    if (!codes_.empty()) return 0;
    if (!partial_) return -1;
    const std::int64_t left = lastByteMs_ + escapeMs_ - NowMs(CLOCK_MONOTONIC);
    return static_cast<int>(std::clamp<std::int64_t>(left, 0, escapeMs_));
}

void TerminalKeyboard::readAvailable() {
    for (;;) {
        // Asking poll() first keeps read() from blocking on a descriptor left in blocking mode.
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, 0) <= 0) return;
        char buffer[256];
        const ssize_t n = read(fd_, buffer, sizeof buffer);
        if (n > 0) {
            decoder_.push(std::string_view(buffer, static_cast<std::size_t>(n)));
            lastByteMs_ = NowMs(CLOCK_MONOTONIC);
            if (static_cast<std::size_t>(n) < sizeof buffer) return;
        } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
            // The terminal has gone: end as a hang-up does.
            endProgram(128 + SIGHUP);
        } else {
            return;
        }
    }
}

bool TerminalKeyboard::decode() {
    if (!codes_.empty()) return true;
    PcKey key;
    KeyDecoder::Result result = decoder_.next(key);
    // Once the escape time has passed, the bytes held are decided as they stand, so a lone ESC
    // becomes a key.
    if (result == KeyDecoder::Result::Again && NowMs(CLOCK_MONOTONIC) - lastByteMs_ >= escapeMs_)
        result = decoder_.nextForced(key);
    partial_ = result == KeyDecoder::Result::Again;
    if (result != KeyDecoder::Result::Key) return false;
    codes_.push_back(key.code);
    if (key.isExtended()) codes_.push_back(key.scan);
    return true;
}

} // namespace vektnc
