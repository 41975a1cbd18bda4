// SPDX-License-Identifier: GPL-2.0-or-later
#include "fake_serial.h"

#include <utility>

#include <algorithm>

namespace vektnc {

namespace {
// Plays a serial line against a virtual clock. Scripted bytes wait in a time-ordered queue;
// service() hands the due ones to the driver's receive ring, then drains the transmit ring into
// the record. Neither direction moves until open() and then configure() have run, and each of the
// two advances the clock.
constexpr std::int64_t SettleMs = 55;
}

FakeSerial& FakeSerial::receiveAt(std::int64_t ms, std::string_view bytes) {
    // Times in the queue never decrease, so the front is the earliest: bytes scripted for 200
    // behind one at 500 also get 500.
    if (!incoming_.empty()) ms = std::max(ms, incoming_.back().ms);
    for (const char c : bytes) incoming_.push_back({ms, static_cast<std::uint8_t>(c)});
    return *this;
}

std::int64_t FakeSerial::nextReceiveTime() const {
    return incoming_.empty() ? -1 : incoming_.front().ms;
}

std::string FakeSerial::sentBytes() const {
    std::string bytes;
    for (const SentByte& sent : sent_) bytes.push_back(static_cast<char>(sent.byte));
    return bytes;
}

bool FakeSerial::open(int port, SerialPortIo& io) {
    if (!present_ || io_ != nullptr) return false;
    io_ = &io;
    port_ = port;
    configured_ = false;
    clock_.advance(SettleMs);
    return true;
}

void FakeSerial::configure(int port, const LineSettings& settings) {
    if (port != port_ || io_ == nullptr) return;
    settings_ = settings;
    configured_ = true;
    clock_.advance(SettleMs);
}

void FakeSerial::setModemLines(int port, bool dtr, bool rts) {
    if (port == port_ && io_ != nullptr) modemLines_.push_back({dtr, rts, clock_.now()});
}

void FakeSerial::service(int port) {
    if (port != port_ || io_ == nullptr || !configured_) return;
    const std::size_t room = io_->receiveFree();
    std::size_t due = 0;
    while (due < room && due < incoming_.size() && incoming_[due].ms <= clock_.now()) ++due;
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i < due; ++i) bytes.push_back(incoming_[i].byte);
    const std::size_t stored = io_->putReceived(bytes.data(), bytes.size()).stored;
    // Only what the ring took leaves the queue; the rest stays due for the next call.
    incoming_.erase(incoming_.begin(), incoming_.begin() + static_cast<std::ptrdiff_t>(stored));
    // Only the first service after a watch counts. With room for 10, storing 3 adds one; storing
    // none or filling the room resets the count to 0.
    if (!std::exchange(readSinceWatch_, true))
        shortReads_ = stored > 0 && stored < room ? shortReads_ + 1 : 0;
    transmitPending(port);
}

ReceiveWatch FakeSerial::watchReceive(int port) {
    if (!offersWatch_ || port != port_ || io_ == nullptr || !configured_) return {};
    readSinceWatch_ = false;
    return {WatchFd, shortReads_ >= 2};
}

void FakeSerial::transmitPending(int port) {
    // During a hold bytes stay in the driver's ring, so they are later stamped with the time they
    // leave it.
    if (port != port_ || io_ == nullptr || !configured_ || holding()) return;
    std::uint8_t byte = 0;
    while (io_->takeTransmit(&byte, 1).count == 1) sent_.push_back({byte, clock_.now()});
}

void FakeSerial::close(int port) {
    if (port != port_ || io_ == nullptr) return;
    // Recorded while the line still counts as open: DTR stays up and RTS drops.
    modemLines_.push_back({true, false, clock_.now()});
    io_ = nullptr;
    configured_ = false;
}

std::optional<std::string> FakeSerial::takeLinkNotice(int port) {
    if (port != port_ || notices_.empty()) return std::nullopt;
    std::string text = std::move(notices_.front());
    notices_.pop_front();
    return text;
}

} // namespace vektnc
