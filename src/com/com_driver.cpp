// SPDX-License-Identifier: GPL-2.0-or-later
#include "com/com_driver.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <utility>
#include <vector>

namespace vektnc {

namespace {
// The reader has to empty this much of a full receive ring before the line is read again, so
// that a slow reader does not make the back end stop and start for every byte.
constexpr std::size_t ResumeLevel = ComRingSize / 2;
// Below this much free space the back end waits for the reader to empty half the ring, rather
// than topping it up a few bytes at a time.
constexpr std::size_t LeastRoom = 128;

// Speed and framing as the UART would be programmed: the divisor is 115200 / speed rounded to
// the nearest whole number, and the line runs at 115200 / divisor.
LineSettings chooseLineSettings(std::int32_t baud, std::uint8_t dataBits, std::uint8_t stopBits,
                                char parity) {
    const std::int32_t speed = std::clamp<std::int32_t>(baud, 300, 115200);
    const std::int32_t divisor = (115200 + speed / 2) / speed;
    LineSettings settings;
    settings.baud = 115200 / divisor;
    settings.dataBits = dataBits >= 5 && dataBits <= 8 ? dataBits : 8;
    settings.stopBits = stopBits == 2 ? 2 : 1;
    settings.parity = parity == 'E' || parity == 'e'   ? 'E'
                      : parity == 'O' || parity == 'o' ? 'O'
                                                       : 'N';
    return settings;
}
} // namespace

// One port: its state and the lock that stands for "interrupts disabled".
struct ComDriver::Port : SerialPortIo {
    mutable std::mutex lock;
    std::condition_variable transmitRoom;
    ComPortState state;
    // The back end found the receive ring (nearly) full and stopped reading the line.
    bool receiveWaiting = false;
    // The program's thread sleeps until a byte arrives or transmit room comes.
    bool asleep = false;
    // Received bytes the reader has taken from the ring (the driver's InHand hands them out);
    // none while the port is closed.
    std::vector<std::uint8_t> taken;

    // Room is only offered in useful amounts (LeastRoom).
    std::size_t receiveFree() override {
        std::lock_guard guard(lock);
        const std::size_t free = state.receive.buffer.size() - state.receivedCount();
        if (free < LeastRoom) {
            receiveWaiting = true;
            return 0;
        }
        return free;
    }

    Received putReceived(const std::uint8_t* bytes, std::size_t count) override {
        std::lock_guard guard(lock);
        Received result;
        result.stored = state.putReceived(bytes, count);
        result.wake = result.stored > 0 && std::exchange(asleep, false);
        return result;
    }

    Taken takeTransmit(std::uint8_t* bytes, std::size_t room) override {
        Taken result;
        bool wasFull = false;
        {
            std::lock_guard guard(lock);
            wasFull = (state.status & TxFull) != 0;
            result.count = state.takeTransmit(bytes, room);
            result.wake = wasFull && result.count > 0 && std::exchange(asleep, false);
        }
        if (wasFull && result.count > 0) transmitRoom.notify_all();
        return result;
    }

    bool ringHoldsBytes() const { return !(state.status & RxEmpty); }
};

ComDriver::ComDriver(SerialBackend& backend) : backend_(backend) {
    for (auto& port : ports_) port = std::make_unique<Port>();
}

ComDriver::~ComDriver() {
    closeAll();
}

ComDriver::Port* ComDriver::find(std::uint8_t port) const {
    if (port < 1 || port > ComPortCount) return nullptr;
    return ports_[port - 1].get();
}

bool ComDriver::comOpen(std::uint8_t port, std::uint8_t kind) {
    Port* p = find(port);
    if (p == nullptr || p->state.active) return false;
    // Kind 1 would hand everything to a resident FOSSIL driver; there is none here.
    if (kind != ComKindInternal) return false;
    {
        std::lock_guard guard(p->lock);
        p->state.allocateRings();
        p->taken.resize(ComReadBatch);
        p->receiveWaiting = false;
        forgetInHand(port);
    }
    if (!backend_.open(port, *p)) {
        std::lock_guard guard(p->lock);
        p->state.freeRings();
        p->taken = {};
        return false;
    }
    // The modem-control outputs stay off until the line is set up.
    backend_.setModemLines(port, false, false);
    std::lock_guard guard(p->lock);
    p->state.kind = ComKindInternal;
    p->state.active = true;
    return true;
}

void ComDriver::comSetParams(std::uint8_t port, std::int32_t baud, std::uint8_t dataBits,
                             std::uint8_t stopBits, char parity) {
    Port* p = find(port);
    if (p == nullptr || !p->state.active) return;
    {
        std::lock_guard guard(p->lock);
        p->state.flushInput();
        p->state.flushOutput();
        p->receiveWaiting = false;
        forgetInHand(port);
    }
    p->transmitRoom.notify_all();
    backend_.configure(port, chooseLineSettings(baud, dataBits, stopBits, parity));
    backend_.setModemLines(port, true, true);
}

std::uint8_t ComDriver::comReadChar(std::uint8_t port) {
    std::uint8_t byte = 0;
    takeReceived(port, byte);
    return byte;
}

bool ComDriver::takeBatch(Port& p, std::uint8_t port) {
    backend_.service(port);
    bool resume = false;
    {
        std::lock_guard guard(p.lock);
        const std::size_t count = p.state.takeReceived(p.taken.data(), p.taken.size());
        inHand_[port - 1] = {p.taken.data(), p.taken.data() + count};
        if (count == 0) return false;
        if (p.receiveWaiting && p.state.receivedCount() <= ResumeLevel) {
            p.receiveWaiting = false;
            resume = true;
        }
    }
    if (resume) backend_.receiveRoom(port);
    return true;
}

bool ComDriver::tryPutTransmit(Port& p, std::uint8_t port, std::uint8_t byte) {
    bool wasEmpty = false;
    {
        std::unique_lock guard(p.lock);
        if (transmitWait_ == nullptr) {
            // While this thread waits for room, the back end takes what the line brings.
            if (p.state.status & TxFull) {
                guard.unlock();
                backend_.releaseReceive(port);
                guard.lock();
            }
            p.transmitRoom.wait(guard,
                                [&p] { return !(p.state.status & TxFull) || !p.state.active; });
        } else if (p.state.status & TxFull) {
            guard.unlock();
            backend_.service(port);
            guard.lock();
        }
        if (!p.state.active) return true;
        if (p.state.status & TxFull) return false;
        wasEmpty = (p.state.status & TxEmpty) != 0;
        p.state.putTransmit(byte);
    }
    if (wasEmpty) backend_.transmitPending(port);
    return true;
}

void ComDriver::comWriteChar(std::uint8_t port, std::uint8_t byte) {
    Port* p = find(port);
    if (p == nullptr || !p->state.active) return;
    bool held = false;
    while (!tryPutTransmit(*p, port, byte)) {
        held = true;
        if (!transmitWait_->whileTransmitHeld(port)) return;
    }
    if (held) transmitWait_->transmitResumed(port);
}

void ComDriver::comWriteString(std::uint8_t port, std::string_view text) {
    for (const char c : text) comWriteChar(port, static_cast<std::uint8_t>(c));
}

void ComDriver::comWriteLine(std::uint8_t port, std::string_view text) {
    comWriteString(port, text);
    comWriteString(port, "\r\n");
}

void ComDriver::comClose(std::uint8_t port) {
    Port* p = find(port);
    if (p == nullptr || !p->state.active) return;
    {
        std::lock_guard guard(p->lock);
        p->state.active = false;
    }
    p->transmitRoom.notify_all();
    backend_.setModemLines(port, false, false);
    backend_.close(port);
    std::lock_guard guard(p->lock);
    p->state.freeRings();
    p->taken = {};
    p->state.kind = ComKindClosed;
    p->receiveWaiting = false;
    forgetInHand(port);
}

void ComDriver::closeAll() {
    for (int port = 1; port <= ComPortCount; ++port) comClose(static_cast<std::uint8_t>(port));
}

bool ComDriver::receiveWaiting(std::uint8_t port) {
    Port* p = find(port);
    if (p == nullptr || !p->state.active) return false;
    return holdsInHand(port) || receivedInRing(*p, port);
}

bool ComDriver::takeFromNextBatch(std::uint8_t port, std::uint8_t& byte) {
    Port* p = find(port);
    if (p == nullptr || !p->state.active || !takeBatch(*p, port)) return false;
    byte = *inHand_[port - 1].next++;
    return true;
}

std::span<const std::uint8_t> ComDriver::peekNextBatch(std::uint8_t port) {
    Port* p = find(port);
    if (p == nullptr || !p->state.active || !takeBatch(*p, port)) return {};
    const InHand& hand = inHand_[port - 1];
    return {hand.next, hand.end};
}

bool ComDriver::receivedInRing(Port& p, std::uint8_t port) {
    backend_.service(port);
    std::lock_guard guard(p.lock);
    return p.ringHoldsBytes();
}

bool ComDriver::armWake(std::uint8_t port, bool forReceived) {
    Port* p = find(port);
    if (p == nullptr || !p->state.active) return true;
    std::lock_guard guard(p->lock);
    if (forReceived && (holdsInHand(port) || p->ringHoldsBytes())) return false;
    p->asleep = true;
    return true;
}

void ComDriver::disarmWake(std::uint8_t port) {
    Port* p = find(port);
    if (p == nullptr) return;
    std::lock_guard guard(p->lock);
    p->asleep = false;
}

ReceiveWatch ComDriver::watchReceive(std::uint8_t port) {
    Port* p = find(port);
    return p != nullptr && p->state.active ? backend_.watchReceive(port) : ReceiveWatch{};
}

void ComDriver::releaseReceive(std::uint8_t port) {
    Port* p = find(port);
    if (p != nullptr && p->state.active) backend_.releaseReceive(port);
}

bool ComDriver::transmitFull(std::uint8_t port) const {
    Port* p = find(port);
    if (p == nullptr || !p->state.active) return false;
    std::lock_guard guard(p->lock);
    return (p->state.status & TxFull) != 0;
}

void ComDriver::giveUpOutput(std::uint8_t port) {
    Port* p = find(port);
    if (p == nullptr || !p->state.active) return;
    {
        std::lock_guard guard(p->lock);
        p->state.flushOutput();
    }
    p->transmitRoom.notify_all();
}

std::optional<std::string> ComDriver::takeLinkNotice(std::uint8_t port) {
    Port* p = find(port);
    if (p == nullptr || !p->state.active) return std::nullopt;
    return backend_.takeLinkNotice(port);
}

ComPortState ComDriver::portState(std::uint8_t port) const {
    Port* p = find(port);
    if (p == nullptr) return {};
    std::lock_guard guard(p->lock);
    return p->state;
}

} // namespace vektnc
