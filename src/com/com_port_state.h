// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// What the driver keeps per COM port: the driver kind, whether the port is open, and the receive
// and transmit rings with their four status flags.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vektnc {

constexpr int ComPortCount = 8;
constexpr std::size_t ComRingSize = 2048;

constexpr std::uint8_t ComKindClosed = 0;
constexpr std::uint8_t ComKindFossil = 1;
constexpr std::uint8_t ComKindInternal = 2;

// The status flags. The flags, not the indices, tell a full ring from an empty one (both have
// head == tail), so a ring holds exactly as many bytes as its size.
constexpr std::uint8_t RxEmpty = 0x01;
constexpr std::uint8_t RxFull = 0x02;
constexpr std::uint8_t TxEmpty = 0x04;
constexpr std::uint8_t TxFull = 0x08;

struct ComRing {
    std::vector<std::uint8_t> buffer; // the ring size in bytes; none while the port is closed
    std::size_t head = 0;             // the slot last written
    std::size_t tail = 0;             // the slot last read
};

struct ComPortState {
    std::uint8_t kind = ComKindClosed;
    bool active = false;
    ComRing receive;
    ComRing transmit;
    std::uint8_t status = RxEmpty | TxEmpty;

    // Gives both rings their buffers, empty.
    void allocateRings(std::size_t size = ComRingSize);
    // Frees both rings and marks them empty.
    void freeRings();

    // Each put returns false (and drops the byte) when the ring is full; each take returns false
    // when it is empty.
    bool putReceived(std::uint8_t byte) { return put(receive, RxEmpty, RxFull, byte); }
    bool takeReceived(std::uint8_t& byte) { return take(receive, RxEmpty, RxFull, byte); }
    bool putTransmit(std::uint8_t byte) { return put(transmit, TxEmpty, TxFull, byte); }
    bool takeTransmit(std::uint8_t& byte) { return take(transmit, TxEmpty, TxFull, byte); }

    // The same for many bytes at once, as many as fit (or are there): the I/O side and the reader
    // move whole chunks under one lock.
    std::size_t putReceived(const std::uint8_t* bytes, std::size_t count) {
        return putBlock(receive, RxEmpty, RxFull, bytes, count);
    }
    std::size_t takeReceived(std::uint8_t* bytes, std::size_t room) {
        return takeBlock(receive, RxEmpty, RxFull, bytes, room);
    }
    std::size_t takeTransmit(std::uint8_t* bytes, std::size_t room) {
        return takeBlock(transmit, TxEmpty, TxFull, bytes, room);
    }

    void flushInput() { flush(receive, RxEmpty, RxFull); }
    void flushOutput() { flush(transmit, TxEmpty, TxFull); }

    // Bytes held.
    std::size_t receivedCount() const { return occupied(receive, RxFull); }
    std::size_t transmitCount() const { return occupied(transmit, TxFull); }

private:
    bool put(ComRing& ring, std::uint8_t emptyFlag, std::uint8_t fullFlag, std::uint8_t byte);
    bool take(ComRing& ring, std::uint8_t emptyFlag, std::uint8_t fullFlag, std::uint8_t& byte);
    std::size_t putBlock(ComRing& ring, std::uint8_t emptyFlag, std::uint8_t fullFlag,
                         const std::uint8_t* bytes, std::size_t count);
    std::size_t takeBlock(ComRing& ring, std::uint8_t emptyFlag, std::uint8_t fullFlag,
                          std::uint8_t* bytes, std::size_t room);
    void flush(ComRing& ring, std::uint8_t emptyFlag, std::uint8_t fullFlag);
    std::size_t occupied(const ComRing& ring, std::uint8_t fullFlag) const;
};

} // namespace vektnc
