// SPDX-License-Identifier: GPL-2.0-or-later
#include "serial_line.h"

#include <algorithm>

namespace vektnc::tncsim {

namespace {
// Carries bytes between the port and the simulated TNC at the pace of two LinePacers, one for each
// direction. send() queues output in pending_, and transmit() writes as much of it as the pace and
// the port allow; receive() reads straight from the port unless the line is held. canTransmit(),
// canReceive() and nextUs() tell the caller when to try again.
constexpr char Xon = 17;
constexpr char Xoff = 19;
// Output beyond this, left waiting by a terminal that does not read, is lost.
constexpr std::size_t PendingLimit = 1 << 20;
constexpr std::size_t ReadChunk = 4096;

bool ready(const LinePacer& pacer, std::int64_t nowUs) {
    return pacer.nextUs() <= nowUs; // -1 without pace
}
} // namespace

void SerialLine::send(std::string_view bytes, std::int64_t nowUs) {
    if (!port_.terminalPresent()) return;
    // Text that does not fit is dropped whole, never cut in the middle.
    if (pending_.size() + bytes.size() <= PendingLimit) pending_.append(bytes);
    transmit(nowUs);
}

void SerialLine::hold(Hold kind, bool on, std::int64_t nowUs) {
    if (kind == Hold::Cts) {
        ctsLow_ = on;
        return;
    }
    xoff_ = on;
    if (!port_.terminalPresent()) return;
    // Put in front, so that the control byte overtakes text still waiting for the pace. CTS is no
    // byte and returned above.
    pending_.insert(pending_.begin(), on ? Xoff : Xon);
    transmit(nowUs);
}

void SerialLine::transmit(std::int64_t nowUs) {
    if (pending_.empty()) return;
    const std::size_t allowed = std::min(out_.available(nowUs), pending_.size());
    if (allowed == 0) return;
    const std::size_t put = port_.write(std::string_view(pending_).substr(0, allowed));
    // A full line also gives 0, so the queue is dropped only when the terminal is gone; the next
    // one then gets no stale output.
    if (put == 0 && !port_.terminalPresent()) pending_.clear(); // the terminal has gone
    out_.used(put);
    pending_.erase(0, put);
}

std::string SerialLine::receive(std::int64_t nowUs) {
    if (held()) return {};
    const std::size_t allowed = std::min(in_.available(nowUs), ReadChunk);
    if (allowed == 0) return {};
    std::string bytes = port_.read(allowed);
    in_.used(bytes.size());
    return bytes;
}

bool SerialLine::canTransmit(std::int64_t nowUs) const {
    return !pending_.empty() && ready(out_, nowUs);
}

bool SerialLine::canReceive(std::int64_t nowUs) const {
    return !held() && ready(in_, nowUs);
}

std::int64_t SerialLine::nextUs(std::int64_t nowUs) const {
    std::int64_t next = -1;
    const auto consider = [&](bool waits, const LinePacer& pacer) {
        const std::int64_t at = pacer.nextUs();
        // Times already reached are left out, as canTransmit() and canReceive() report those. The
        // -1 of a line without pace drops out the same way.
        if (waits && at > nowUs && (next < 0 || at < next)) next = at;
    };
    consider(!pending_.empty(), out_);
    consider(!held(), in_);
    return next;
}

} // namespace vektnc::tncsim
