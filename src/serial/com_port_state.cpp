/*
 * Moves bytes through two fixed-size rings whose head and tail are equal both when empty and when
 * full, so flag bits in the shared status tell the two apart, and each call needs the flags of its
 * own ring.
 */
#include "serial/com_port_state.h"

void ComPortState::AllocateRings(std::size_t size) {
    receive = ComRing{std::vector<std::uint8_t>(size), 0, 0};
    transmit = ComRing{std::vector<std::uint8_t>(size), 0, 0};
    status = RxEmpty | TxEmpty;
}

void ComPortState::FreeRings() {
    receive = ComRing{};
    transmit = ComRing{};
    status = RxEmpty | TxEmpty;
}

bool ComPortState::Put(ComRing& ring, std::uint8_t emptyFlag, std::uint8_t fullFlag,
                       std::uint8_t byte) {
    // A freed ring is not marked full; the buffer check keeps the modulo from dividing by zero.
    if ((status & fullFlag) || ring.buffer.empty()) return false;
    // Head is the last slot written: in a new ring of 4, the fourth byte lands in slot 0, where
    // head meets tail.
    ring.head = (ring.head + 1) % ring.buffer.size();
    ring.buffer[ring.head] = byte;
    status &= static_cast<std::uint8_t>(~emptyFlag);
    if (ring.head == ring.tail) status |= fullFlag;
    return true;
}

bool ComPortState::Take(ComRing& ring, std::uint8_t emptyFlag, std::uint8_t fullFlag,
                        std::uint8_t& byte) {
    if (status & emptyFlag) return false;
    ring.tail = (ring.tail + 1) % ring.buffer.size();
    byte = ring.buffer[ring.tail];
    status &= static_cast<std::uint8_t>(~fullFlag);
    if (ring.tail == ring.head) status |= emptyFlag;
    return true;
}

void ComPortState::Flush(ComRing& ring, std::uint8_t emptyFlag, std::uint8_t fullFlag) {
    ring.head = 0;
    ring.tail = 0;
    status &= static_cast<std::uint8_t>(~fullFlag);
    status |= emptyFlag;
}

std::size_t ComPortState::Count(const ComRing& ring, std::uint8_t fullFlag) const {
    if (status & fullFlag) return ring.buffer.size();
    const std::size_t size = ring.buffer.size();
    // Adding the size first avoids unsigned wrap: head 1, tail 3, size 4 give 2.
    return size == 0 ? 0 : (ring.head + size - ring.tail) % size;
}
