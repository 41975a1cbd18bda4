// SPDX-License-Identifier: GPL-2.0-or-later
// KISS both ways: escapes, ports, the parameter commands, and what the host's decoder drops.

#include "kiss/kiss.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vektnc {

namespace {

// Checks the encoder against hand-written byte strings, the decoder against hand-written streams,
// and then one against the other in a round trip. bytes() turns integers into a string, so that
// values such as 0xC0 and 0x00 can stand beside letters. decode() cuts a stream into pieces,
// pushes them through one KissDecoder and returns the frames with the final counts. It makes a new
// decoder on each call, so no half-read frame or count passes from one case to the next.
std::string bytes(std::initializer_list<int> values) {
    std::string text;
    for (const int v : values) text += static_cast<char>(v);
    return text;
}

TEST(Kiss, FramesAndCommandsAsTheyGoToTheTnc) {
    struct Case {
        const char* what;
        std::string encoded;
        std::string expected;
    };
    std::string frame, txDelay, persist, slot, tail, duplex, escapedValue;
    // The port goes in the high half of the type byte and data is command 0, so port 3 gives 0x30.
    // 0xC0 becomes 0xDB 0xDC and 0xDB becomes 0xDB 0xDD: five data bytes grow to seven.
    AppendKissFrame(3, bytes({0x41, 0xC0, 0x42, 0xDB, 0x43}), frame);
    AppendKissCommand(0, KissCommand::TxDelay, 30, txDelay);
    AppendKissCommand(0, KissCommand::Persist, 63, persist);
    AppendKissCommand(0, KissCommand::SlotTime, 10, slot);
    AppendKissCommand(1, KissCommand::TxTail, 5, tail);
    // Port and command share one byte here too: 15 * 16 + 5 is 0xF5.
    AppendKissCommand(15, KissCommand::FullDuplex, 1, duplex);
    // Sent bare, this value would read as the FEND that ends the command.
    AppendKissCommand(0, KissCommand::TxDelay, 0xC0, escapedValue);
    const Case cases[] = {
        {"data on port 3, FEND and FESC escaped", frame,
         bytes({0xC0, 0x30, 0x41, 0xDB, 0xDC, 0x42, 0xDB, 0xDD, 0x43, 0xC0})},
        {"TXDELAY", txDelay, bytes({0xC0, 0x01, 30, 0xC0})},
        {"PERSIST", persist, bytes({0xC0, 0x02, 63, 0xC0})},
        {"SLOTTIME", slot, bytes({0xC0, 0x03, 10, 0xC0})},
        {"TXTAIL on port 1", tail, bytes({0xC0, 0x14, 5, 0xC0})},
        {"FULLDUP on port 15", duplex, bytes({0xC0, 0xF5, 1, 0xC0})},
        {"a value of FEND escaped", escapedValue, bytes({0xC0, 0x01, 0xDB, 0xDC, 0xC0})},
    };
    for (const Case& c : cases) EXPECT_EQ(c.encoded, c.expected) << c.what;
}

struct Decoded {
    std::vector<std::string> frames;
    KissCounters counters;
};

// pieceSize must not be 0, or the loop would never advance. maxFrame counts data without the type
// byte: with 16, sixteen letters pass and seventeen are dropped.
Decoded decode(const std::string& stream, std::size_t pieceSize, unsigned port = 0,
               std::size_t maxFrame = 16) {
    KissDecoder decoder(port, maxFrame);
    Decoded d;
    for (std::size_t at = 0; at < stream.size(); at += pieceSize) {
        decoder.push(std::string_view(stream).substr(at, pieceSize),
                     [&](std::string_view f) { d.frames.emplace_back(f); });
    }
    d.counters = decoder.counters();
    return d;
}

TEST(Kiss, WhatTheHostTakesFromTheTncAndWhatItDrops) {
    struct Case {
        const char* what;
        std::string stream;
        std::vector<std::string> frames;
        // Filled by position in the cases, so the order of KissCounters' fields matters to them.
        KissCounters counted;
    };
    // Follows the broken streams to show that the decoder finds its place again after a drop.
    const std::string good = bytes({0xC0, 0x00, 'o', 'k', 0xC0});
    const Case cases[] = {
        {"a frame with both escapes",
         bytes({0xC0, 0x00, 'a', 0xDB, 0xDC, 0xDB, 0xDD, 0xC0}),
         {bytes({'a', 0xC0, 0xDB})},
         {}},
        {"noise before the first FEND, and empty frames",
         "noise" + bytes({0xC0, 0xC0}) + good,
         {"ok"},
         {}},
        {"one FEND between frames",
         bytes({0xC0, 0x00, 'a', 0xC0, 0x00, 'b', 0xC0}),
         {"a", "b"},
         {}},
        {"the longest frame, then one byte more",
         bytes({0xC0, 0x00}) + std::string(16, 'x') + bytes({0xC0, 0x00}) + std::string(17, 'y') +
             bytes({0xC0}) + good,
         {std::string(16, 'x'), "ok"},
         {1, 0, 0, 0}},
        {"a broken escape",
         bytes({0xC0, 0x00, 'a', 0xDB, 'b', 'c', 0xC0}) + good,
         {"ok"},
         {0, 1, 0, 0}},
        {"FESC right before FEND",
         bytes({0xC0, 0x00, 'a', 0xDB, 0xC0}) + good,
         {"ok"},
         {0, 1, 0, 0}},
        {"commands and replies of the TNC",
         bytes({0xC0, 0x01, 30, 0xC0, 0xC0, 0x06, 1, 2, 0xC0}) + good,
         {"ok"},
         {0, 0, 2, 0}},
        {"data for another port", bytes({0xC0, 0x20, 'p', 0xC0}) + good, {"ok"}, {0, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        // Single bytes split every escape pair and part each type byte from its FEND, so the
        // decoder must keep its state between pushes.
        for (const std::size_t piece : {c.stream.size(), std::size_t{1}, std::size_t{3}}) {
            const Decoded d = decode(c.stream, piece);
            EXPECT_EQ(d.frames, c.frames) << c.what << ", in pieces of " << piece;
            EXPECT_EQ(d.counters.tooLong, c.counted.tooLong) << c.what;
            EXPECT_EQ(d.counters.badEscape, c.counted.badEscape) << c.what;
            EXPECT_EQ(d.counters.notData, c.counted.notData) << c.what;
            EXPECT_EQ(d.counters.otherPort, c.counted.otherPort) << c.what;
        }
    }
}

TEST(Kiss, EveryByteValueSurvivesTheRoundTripOnItsPort) {
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    // On port 12 the type byte works out as 0xC0, FEND's own value, so the port matters to
    // escaping as well as the data.
    for (unsigned port = 0; port <= KissMaxPort; ++port) {
        std::string stream;
        AppendKissFrame(port, all, stream);
        const Decoded mine = decode(stream, 7, port, 300);
        ASSERT_EQ(mine.frames.size(), 1u) << "port " << port;
        EXPECT_EQ(mine.frames[0], all);
        // A decoder on port 0 would take port 0's frame as its own. For the others the count is
        // one per frame, not per piece.
        if (port != 0) {
            EXPECT_EQ(decode(stream, 7, 0, 300).counters.otherPort, 1u);
        }
    }
}

} // namespace

} // namespace vektnc
