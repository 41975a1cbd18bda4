// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/terminal/terminal_keyboard.h"

#include "platform/events/program_end.h"
#include "platform/events/signal_events.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <poll.h>
#include <string_view>
#include <unistd.h>

namespace vektnc {

TerminalKeyboard::TerminalKeyboard(int inputFd, Clock& clock, int escapeMs)
    : fd_(inputFd), clock_(clock), escapeMs_(escapeMs) {}

// Keys already decoded are answered without touching the descriptor. decode() runs even when the
// read is skipped, because one read can bring several keys and each call takes just one of them
// out of the decoder.
bool TerminalKeyboard::keyPressed() {
    SignalEvents::CheckTermination();
    SignalEvents::CheckJobControl();
    if (!codes_.empty()) return true;
    const std::int64_t now = clock_.monotonicMs();
    // A begun sequence lifts the once-a-millisecond limit, so its remaining bytes are fetched
    // before decode() judges whether the escape time is over.
    if (now >= nextCheckMs_ || partial_) {
        nextCheckMs_ = now + 1;
        readAvailable();
    }
    return decode();
}

std::uint8_t TerminalKeyboard::readKey() {
    for (;;) {
        SignalEvents::CheckTermination();
        readAvailable();
        if (decode()) {
            const std::uint8_t code = codes_.front();
            codes_.pop_front();
            return code;
        }
        std::array<pollfd, 2> fds = {{{fd_, POLLIN, 0}, {SignalEvents::WakeFd(), POLLIN, 0}}};
        // Input needs no handling here, as the next pass reads it. When the timeout runs out
        // instead, the next pass lets decode() force the held bytes into a key.
        if (poll(fds.data(), fds.size(), msUntilDecision()) > 0 && fds[1].revents)
            SignalEvents::Handle();
    }
}

int TerminalKeyboard::msUntilDecision() const {
    if (!codes_.empty()) return 0;
    if (!partial_) return -1;
    // With the last byte at 1000, an escape time of 40 and the clock at 1015, 25 ms are left. Past
    // the deadline the clamp gives 0, never a negative number, which poll() would take as no
    // limit.
    const std::int64_t left = lastByteMs_ + escapeMs_ - clock_.monotonicMs();
    return static_cast<int>(std::clamp<std::int64_t>(left, 0, escapeMs_));
}

void TerminalKeyboard::readAvailable() {
    for (;;) {
        pollfd p{fd_, POLLIN, 0};
        // Asked before every read, since a read on an empty terminal in raw mode would block.
        if (poll(&p, 1, 0) <= 0) return;
        char buffer[256];
        const ssize_t n = read(fd_, buffer, sizeof buffer);
        if (n > 0) {
            decoder_.push(std::string_view(buffer, static_cast<std::size_t>(n)));
            lastByteMs_ = clock_.monotonicMs();
            // A short read has emptied the input; a full buffer may have left more behind, so the
            // loop looks again.
            if (static_cast<std::size_t>(n) < sizeof buffer) return;
        } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
            // The terminal has gone: end as a hang-up does.
            EndProgram(128 + SIGHUP);
        } else {
            return;
        }
    }
}

bool TerminalKeyboard::decode() {
    if (!codes_.empty()) return true;
    PcKey key;
    KeyDecoder::Result result = decoder_.next(key);
    // The escape time counts from the last read that brought bytes, so a slowly arriving sequence
    // is not cut while its bytes keep coming.
    if (result == KeyDecoder::Result::Again && clock_.monotonicMs() - lastByteMs_ >= escapeMs_)
        result = decoder_.nextForced(key);
    partial_ = result == KeyDecoder::Result::Again;
    if (result != KeyDecoder::Result::Key) return false;
    codes_.push_back(key.code);
    // Both bytes are queued together, so the scan code is handed out next, before any later key is
    // decoded.
    if (key.isExtended()) codes_.push_back(key.scan);
    return true;
}

} // namespace vektnc
