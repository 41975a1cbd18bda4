// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The COM port driver: ports 1 to 8, each with a receive and a transmit ring of 2048 bytes.
// Reading never waits (0 means nothing is there); writing waits while the transmit ring is full.

#include "com/com_port_state.h"
#include "platform/line/serial_backend.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vektnc {

// What a write does while the transmit ring stays full (the TNC holds transmission, or the line
// is slower than the writer): the program goes on serving its operator meanwhile. Without one, a
// write simply waits for room.
class TransmitWait {
public:
    virtual ~TransmitWait() = default;
    // Called over and over while a write finds the ring of `port` full; each call waits a
    // little (or serves whatever came). False gives the byte up.
    virtual bool whileTransmitHeld(std::uint8_t port) = 0;
    // The write that waited has put its byte.
    virtual void transmitResumed(std::uint8_t port) = 0;
};

// The reader takes the whole receive ring under one lock and hands the bytes out from there, so
// that a flood costs a lock per ring, not per byte.
constexpr std::size_t ComReadBatch = ComRingSize;

class ComDriver {
public:
    // The driver's initialisation: every port closed, both rings of each empty.
    explicit ComDriver(SerialBackend& backend);
    // Releases every port that is still open, as comClose does.
    ~ComDriver();
    ComDriver(const ComDriver&) = delete;
    ComDriver& operator=(const ComDriver&) = delete;

    // Kind 2 (the internal driver) opens the port's device; kind 1 asks for a resident FOSSIL
    // driver, which this platform does not have. False for a port outside 1..8, a port already
    // open, any other kind, or a device that cannot be had.
    bool comOpen(std::uint8_t port, std::uint8_t kind);
    // Speed clamped to 300..115200 and rounded to 115200 / divisor; data bits 5..8 (else 8);
    // parity 'E' or 'O' in either case (else none); 2 stop bits or 1. Raises DTR and RTS and
    // empties both rings. Does nothing on a port that is not open.
    void comSetParams(std::uint8_t port, std::int32_t baud, std::uint8_t dataBits,
                      std::uint8_t stopBits, char parity);
    std::uint8_t comReadChar(std::uint8_t port);
    void comWriteChar(std::uint8_t port, std::uint8_t byte);
    void comWriteString(std::uint8_t port, std::string_view text);
    // The text, then CR LF.
    void comWriteLine(std::uint8_t port, std::string_view text);
    // Drops what is still queued; the far end sees DTR on and RTS off afterwards.
    void comClose(std::uint8_t port);

    // Closes every open port as comClose does; for the way out of a fatal error.
    void closeAll();

    // A received byte is waiting, in the read batch or the ring; a NUL counts like any byte.
    bool receiveWaiting(std::uint8_t port);
    // receiveWaiting() and comReadChar() in one call: false when no byte waits. A byte of the
    // batch in hand costs no call: a flood comes this way, byte by byte.
    bool takeReceived(std::uint8_t port, std::uint8_t& byte) {
        if (port >= 1 && port <= ComPortCount) {
            InHand& hand = inHand_[port - 1];
            if (hand.next != hand.end) {
                byte = *hand.next++;
                return true;
            }
        }
        return takeFromNextBatch(port, byte);
    }
    // The received bytes in hand, from the next batch of the ring when none are: the line's
    // next bytes, in order; empty when none waits. They stay in hand until skipReceived()
    // hands them out, so that a reader who runs received data in the middle of its work (a
    // held write) takes what comes after them.
    std::span<const std::uint8_t> peekReceived(std::uint8_t port) {
        if (port >= 1 && port <= ComPortCount) {
            const InHand& hand = inHand_[port - 1];
            if (hand.next != hand.end) return {hand.next, hand.end};
        }
        return peekNextBatch(port);
    }
    // Hands out the first `count` bytes of peekReceived()'s.
    void skipReceived(std::uint8_t port, std::size_t count) { inHand_[port - 1].next += count; }
    // Before the program's thread sleeps: false when a received byte is already waiting (and
    // `forReceived`); otherwise the next received byte, or room in a full transmit ring,
    // signals wakeFd(), and the result is true. disarmWake() after the sleep.
    bool armWake(std::uint8_t port, bool forReceived = true);
    void disarmWake(std::uint8_t port);
    // The hand-over of watching the line (SerialBackend::watchReceive): what the program's
    // thread watches in its coming sleep; and, before it waits or works elsewhere for a while,
    // releaseReceive() gives the watch back.
    ReceiveWatch watchReceive(std::uint8_t port);
    void releaseReceive(std::uint8_t port);
    // The transmit ring is full: a write would wait.
    bool transmitFull(std::uint8_t port) const;
    // Drops what waits in the transmit ring (output that cannot go, at the end of the program).
    void giveUpOutput(std::uint8_t port);
    // Null: writes wait for room.
    void setTransmitWait(TransmitWait* wait) { transmitWait_ = wait; }

    // A notice for the operator when the port's device went away or came back (see
    // SerialBackend::takeLinkNotice); the main loop polls it and shows the text.
    std::optional<std::string> takeLinkNotice(std::uint8_t port);
    // Readable after an armed wake-up or a link notice (-1: none); see SerialBackend::wakeFd.
    int wakeFd() const { return backend_.wakeFd(); }

    // The port's state as the driver keeps it; for tests and the status screen.
    ComPortState portState(std::uint8_t port) const;

private:
    struct Port;
    Port* find(std::uint8_t port) const;
    // The bytes of a port's last batch from the ring that are not handed out yet; the
    // reader's own, so they need no lock. Empty while the port is closed.
    struct InHand {
        const std::uint8_t* next = nullptr;
        const std::uint8_t* end = nullptr;
    };
    bool holdsInHand(std::uint8_t port) const {
        const InHand& hand = inHand_[port - 1];
        return hand.next != hand.end;
    }
    void forgetInHand(std::uint8_t port) { inHand_[port - 1] = {}; }
    // The slow sides of a read, kept out of line so that a byte from the batch in hand costs
    // a few instructions: the next batch from the ring (false: it is empty), and whether the
    // ring holds a byte.
    bool takeFromNextBatch(std::uint8_t port, std::uint8_t& byte);
    std::span<const std::uint8_t> peekNextBatch(std::uint8_t port);
    [[gnu::noinline]] bool takeBatch(Port& p, std::uint8_t port);
    [[gnu::noinline]] bool receivedInRing(Port& p, std::uint8_t port);
    // Puts the byte unless the transmit ring is full; true when done (or the port is closed).
    bool tryPutTransmit(Port& p, std::uint8_t port, std::uint8_t byte);
    SerialBackend& backend_;
    TransmitWait* transmitWait_ = nullptr;
    std::array<std::unique_ptr<Port>, ComPortCount> ports_;
    std::array<InHand, ComPortCount> inHand_{};
};

} // namespace vektnc
