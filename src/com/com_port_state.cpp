// SPDX-License-Identifier: GPL-2.0-or-later
#include "com/com_port_state.h"

#include <algorithm>
#include <cstring>

namespace vektnc {

// Moves bytes through fixed-size rings, singly or in blocks, and keeps the flags that say whether
// a ring is empty or full. Both indices step forward before they touch the buffer. When they meet,
// the operation that brought them together sets the flag: full after a put, empty after a take.
// The flags of both rings share one status byte, so work on one ring must not overlap work on the
// other.
void ComPortState::allocateRings(std::size_t size) {
    receive = ComRing{std::vector<std::uint8_t>(size), 0, 0};
    transmit = ComRing{std::vector<std::uint8_t>(size), 0, 0};
    status = RxEmpty | TxEmpty;
}

void ComPortState::freeRings() {
    receive = ComRing{};
    transmit = ComRing{};
    status = RxEmpty | TxEmpty;
}

bool ComPortState::put(ComRing& ring, std::uint8_t emptyFlag, std::uint8_t fullFlag,
                       std::uint8_t byte) {
    // A freed ring is flagged empty, not full, so only the size test stops a write without
    // storage.
    if ((status & fullFlag) || ring.buffer.empty()) return false;
    if (++ring.head == ring.buffer.size()) ring.head = 0;
    ring.buffer[ring.head] = byte;
    status &= static_cast<std::uint8_t>(~emptyFlag);
    if (ring.head == ring.tail) status |= fullFlag;
    return true;
}

bool ComPortState::take(ComRing& ring, std::uint8_t emptyFlag, std::uint8_t fullFlag,
                        std::uint8_t& byte) {
    if (status & emptyFlag) return false;
    if (++ring.tail == ring.buffer.size()) ring.tail = 0;
    byte = ring.buffer[ring.tail];
    status &= static_cast<std::uint8_t>(~fullFlag);
    if (ring.tail == ring.head) status |= emptyFlag;
    return true;
}

// The slots after `index`, `count` of them, as at most two runs of the buffer; `index` ends on
// the last.
template <typename Copy>
static void advance(std::size_t& index, std::size_t size, std::size_t count, Copy copy) {
    // Needs count from 1 to size. With size 2048, index 2045 and count 5, the runs are slots 2046
    // to 2047 and 0 to 2, and index ends at 2050 - 2048 = 2.
    const std::size_t start = index + 1 == size ? 0 : index + 1;
    const std::size_t first = std::min(count, size - start);
    copy(start, 0, first);
    copy(0, first, count - first);
    index = start + count - 1;
    if (index >= size) index -= size;
}

std::size_t ComPortState::putBlock(ComRing& ring, std::uint8_t emptyFlag, std::uint8_t fullFlag,
                                   const std::uint8_t* bytes, std::size_t count) {
    const std::size_t size = ring.buffer.size();
    const std::size_t n = std::min(count, size - occupied(ring, fullFlag));
    // Going on with nothing to put would mark an empty ring full, since its indices are equal.
    if (n == 0) return 0;
    advance(ring.head, size, n, [&](std::size_t slot, std::size_t from, std::size_t length) {
        if (length > 0) std::memcpy(&ring.buffer[slot], bytes + from, length);
    });
    status &= static_cast<std::uint8_t>(~emptyFlag);
    if (ring.head == ring.tail) status |= fullFlag;
    return n;
}

std::size_t ComPortState::takeBlock(ComRing& ring, std::uint8_t emptyFlag, std::uint8_t fullFlag,
                                    std::uint8_t* bytes, std::size_t room) {
    const std::size_t n = std::min(room, occupied(ring, fullFlag));
    if (n == 0) return 0;
    advance(ring.tail, ring.buffer.size(), n,
            [&](std::size_t slot, std::size_t to, std::size_t length) {
                if (length > 0) std::memcpy(bytes + to, &ring.buffer[slot], length);
            });
    status &= static_cast<std::uint8_t>(~fullFlag);
    if (ring.tail == ring.head) status |= emptyFlag;
    return n;
}

void ComPortState::flush(ComRing& ring, std::uint8_t emptyFlag, std::uint8_t fullFlag) {
    ring.head = 0;
    ring.tail = 0;
    status &= static_cast<std::uint8_t>(~fullFlag);
    status |= emptyFlag;
}

std::size_t ComPortState::occupied(const ComRing& ring, std::uint8_t fullFlag) const {
    if (status & fullFlag) return ring.buffer.size();
    const std::size_t size = ring.buffer.size();
    // Adding size first keeps the unsigned difference from wrapping: head 3, tail 2040 and size
    // 2048 give 11 bytes.
    return size == 0 ? 0 : (ring.head + size - ring.tail) % size;
}

} // namespace vektnc
