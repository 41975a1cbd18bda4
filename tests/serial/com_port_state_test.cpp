// SPDX-License-Identifier: GPL-2.0-or-later
#include "com/com_port_state.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace vektnc {

namespace {
// One of the two rings with its flags, so that both are held to the same discipline.
struct RingUnderTest {
    const char* name;
    // The exact signature matters: putReceived and takeTransmit also have block overloads, and
    // this pointer type is what picks the one-byte form.
    bool (ComPortState::*put)(std::uint8_t);
    // Hands the oldest byte back through the reference; the result is false when the ring holds
    // nothing.
    bool (ComPortState::*take)(std::uint8_t&);
    std::size_t (ComPortState::*count)() const;
    // Both rings keep their flags in the one status word, so the tests on a single ring mask with
    // this bit rather than compare the whole word.
    std::uint8_t emptyFlag;
    std::uint8_t fullFlag;
};

const RingUnderTest Rings[] = {
    {"receive", &ComPortState::putReceived, &ComPortState::takeReceived,
     &ComPortState::receivedCount, RxEmpty, RxFull},
    {"transmit", &ComPortState::putTransmit, &ComPortState::takeTransmit,
     &ComPortState::transmitCount, TxEmpty, TxFull},
};

// The factor 7 is odd, so the values repeat only after 256 bytes, and a lost, doubled or swapped
// neighbour shows. For example, i = 36 gives 255 and i = 37 gives 262, which the cast wraps to 6.
std::uint8_t pattern(std::size_t i) {
    return static_cast<std::uint8_t>(i * 7 + 3);
}

TEST(ComRing, HoldsExactlyItsSizeInOrderWhereverTheIndicesStand) {
    for (const RingUnderTest& ring : Rings) {
        // Moving the indices first makes the fill wrap past the end of the buffer.
        for (const std::size_t start :
             {std::size_t{0}, std::size_t{1}, std::size_t{1000}, ComRingSize - 1}) {
            SCOPED_TRACE(std::string(ring.name) + " ring, indices moved by " +
                         std::to_string(start));
            ComPortState port;
            port.allocateRings();
            std::uint8_t byte = 0;
            // Each byte is taken as soon as it is put, so the ring never holds more than one,
            // however far the indices travel.
            for (std::size_t i = 0; i < start; ++i) {
                ASSERT_TRUE((port.*ring.put)(0xEE));
                ASSERT_TRUE((port.*ring.take)(byte));
            }
            // With a start of 0 this checks the flag as allocateRings leaves it; otherwise, as the
            // last take left it.
            ASSERT_TRUE(port.status & ring.emptyFlag);

            for (std::size_t i = 0; i < ComRingSize; ++i) {
                // Checked before each put, so the flag must still be clear with ComRingSize - 1
                // bytes stored and may rise only with the last one.
                ASSERT_FALSE(port.status & ring.fullFlag) << "full after " << i << " bytes";
                ASSERT_TRUE((port.*ring.put)(pattern(i)));
                ASSERT_FALSE(port.status & ring.emptyFlag);
            }
            EXPECT_TRUE(port.status & ring.fullFlag);
            EXPECT_EQ((port.*ring.count)(), ComRingSize);
            // The refused byte must not displace a stored one: the drain below expects pattern(0)
            // first and would meet a stray 0xFF.
            EXPECT_FALSE((port.*ring.put)(0xFF)) << "a full ring took one byte more";

            for (std::size_t i = 0; i < ComRingSize; ++i) {
                ASSERT_FALSE(port.status & ring.emptyFlag) << "empty after " << i << " taken";
                ASSERT_TRUE((port.*ring.take)(byte));
                ASSERT_EQ(byte, pattern(i)) << "byte " << i;
                // One take is enough to end the full state, so this holds from the first pass on.
                ASSERT_FALSE(port.status & ring.fullFlag);
            }
            EXPECT_TRUE(port.status & ring.emptyFlag);
            EXPECT_EQ((port.*ring.count)(), 0u);
            EXPECT_FALSE((port.*ring.take)(byte));
        }
    }
}

TEST(ComRing, BlockMovesKeepTheByteByByteDiscipline) {
    // One schedule of puts and takes, byte by byte on one port and in blocks on the other
    // (block puts on the receive ring, block takes on the transmit ring), must leave the same
    // bytes, indices and flags.
    ComPortState single;
    ComPortState block;
    single.allocateRings();
    block.allocateRings();
    // The 48 rounds go through this table four times. Takes use index (round * 5 + 3) % 12, and
    // since 5 and 12 share no factor they reach every size too, in another order: round 0 puts 1
    // and takes 2048, round 2 puts 2047 and takes 7.
    const std::size_t sizes[] = {1, 7, 2047, 2048, 3000, 1000, 1500, 2, 2048, 100, 2049, 5};
    std::size_t next = 0;
    for (std::size_t round = 0; round < 48; ++round) {
        const std::size_t put = sizes[round % std::size(sizes)];
        const std::size_t take = sizes[(round * 5 + 3) % std::size(sizes)];
        SCOPED_TRACE("round " + std::to_string(round));
        std::vector<std::uint8_t> bytes(put);
        // The counter runs on across rounds and also counts bytes that a full ring refuses, so
        // each round offers new positions in the pattern.
        for (auto& byte : bytes) byte = pattern(next++);

        std::size_t stored = 0;
        while (stored < put && single.putReceived(bytes[stored])) ++stored;
        // A block that does not fit is stored as far as there is room, and the result is the
        // number of leading bytes kept, the same point at which the single puts stopped.
        ASSERT_EQ(block.putReceived(bytes.data(), put), stored);
        for (const std::uint8_t byte : bytes) {
            // Results are ignored on purpose: a full transmit ring drops the byte on both ports
            // alike, and it is the block take below that is being compared.
            single.putTransmit(byte);
            block.putTransmit(byte);
        }

        std::vector<std::uint8_t> bySingle, byBlock(take);
        std::uint8_t byte = 0;
        while (bySingle.size() < take && single.takeTransmit(byte)) bySingle.push_back(byte);
        // The vector first has room for the whole request, then shrinks to what was really taken,
        // down to nothing for an empty ring.
        byBlock.resize(block.takeTransmit(byBlock.data(), take));
        ASSERT_EQ(byBlock, bySingle);
        // Only half as many bytes leave the receive ring as the schedule asks of the transmit
        // ring, so it tends towards full and the block puts get cut short.
        for (std::size_t i = 0; i < take / 2; ++i) {
            std::uint8_t a = 0, b = 0;
            ASSERT_EQ(single.takeReceived(a), block.takeReceived(b));
            ASSERT_EQ(a, b);
        }

        ASSERT_EQ(block.status, single.status);
        // Equal bytes alone would not catch a block move that leaves the indices elsewhere, such
        // as one that resets them on an empty ring.
        ASSERT_EQ(block.receive.head, single.receive.head);
        ASSERT_EQ(block.receive.tail, single.receive.tail);
        ASSERT_EQ(block.transmit.head, single.transmit.head);
        ASSERT_EQ(block.transmit.tail, single.transmit.tail);
    }
}

TEST(ComRing, FlushEmptiesOneRingAndLeavesTheOther) {
    ComPortState port;
    port.allocateRings();
    for (std::size_t i = 0; i < ComRingSize; ++i) {
        port.putReceived(pattern(i));
        port.putTransmit(pattern(i));
    }
    port.flushInput();
    // The whole word is compared, so RxFull must be gone and no transmit flag may have changed.
    EXPECT_EQ(port.status, RxEmpty | TxFull);
    EXPECT_EQ(port.receivedCount(), 0u);
    std::uint8_t byte = 0;
    EXPECT_FALSE(port.takeReceived(byte));
    ASSERT_TRUE(port.takeTransmit(byte));
    EXPECT_EQ(byte, pattern(0));

    // One byte was taken just before, so this flush starts from a ring that is neither full nor
    // empty.
    port.flushOutput();
    EXPECT_EQ(port.status, RxEmpty | TxEmpty);
    // A flushed ring fills to its full size again.
    for (std::size_t i = 0; i < ComRingSize; ++i) ASSERT_TRUE(port.putReceived(pattern(i)));
    EXPECT_FALSE(port.putReceived(0));
    ASSERT_TRUE(port.takeReceived(byte));
    EXPECT_EQ(byte, pattern(0));
}

TEST(ComRing, ClosedPortHasNoRingToFill) {
    ComPortState port;
    EXPECT_EQ(port.status, RxEmpty | TxEmpty);
    // A put can fail while no full flag is set, so callers have to go by the result and not by the
    // status alone.
    EXPECT_FALSE(port.putReceived(1));
    EXPECT_FALSE(port.putTransmit(1));
    std::uint8_t byte = 0;
    EXPECT_FALSE(port.takeReceived(byte));
    port.allocateRings();
    port.putReceived(1);
    // Freed with a byte still unread: the byte is dropped and the flags return to those of a port
    // that was never opened.
    port.freeRings();
    EXPECT_EQ(port.status, RxEmpty | TxEmpty);
    EXPECT_TRUE(port.receive.buffer.empty());
    EXPECT_FALSE(port.takeReceived(byte));
}
} // namespace

} // namespace vektnc
