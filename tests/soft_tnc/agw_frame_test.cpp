// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/soft_tnc/agw_frame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vektnc {
namespace {

// Holds copies of the calls and data, so frames can be compared after the reader's callback has
// returned.
struct Seen {
    std::uint8_t port;
    char kind;
    std::uint8_t pid;
    std::string from, to, data;
};

// The span does not own the bytes. A temporary string may be passed only where the span is used
// within the same expression, as the calls to feed() do.
std::span<const std::uint8_t> bytesOf(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Feeds `wire` in pieces of `piece` bytes and collects the frames.
std::vector<Seen> readAll(AgwReader& reader, const std::string& wire, std::size_t piece) {
    std::vector<Seen> seen;
    // `piece` must not be zero, or the loop would not advance. substr shortens the last piece by
    // itself, and the temporary lives until feed() returns.
    for (std::size_t at = 0; at < wire.size(); at += piece) {
        reader.feed(bytesOf(wire.substr(at, piece)), [&](const AgwFrame& frame) {
            seen.push_back({frame.port, frame.kind, frame.pid, std::string(frame.from),
                            std::string(frame.to), std::string(frame.text())});
        });
    }
    return seen;
}

TEST(AgwFrame, HeaderLaidOutAsTheModemReadsIt) {
    std::string wire;
    AppendAgwFrame(wire, 'D', "N0CALL-15", "KB0NYK", "hello", 0xF0, 1);
    // The 36 header bytes: port at 0, kind at 4, protocol id at 6, the calls at 8 and 18 with ten
    // bytes each, and the data length at 28, low byte first. "hello" gives 5. The remaining bytes
    // are zero.
    const std::string expected =
        std::string("\x01\0\0\0D\0\xF0\0", 8) + std::string("N0CALL-15\0", 10) +
        std::string("KB0NYK\0\0\0\0", 10) + std::string("\x05\0\0\0\0\0\0\0", 8) + "hello";
    EXPECT_EQ(wire, expected);
}

TEST(AgwFrame, CallsAndDataCutToTheirFields) {
    std::string wire;
    // Ten bytes over the limit, to show that the excess is cut off.
    const std::string data(MaxAgwData + 10, 'x');
    AppendAgwFrame(wire, 'M', "ABCDEFGHIJKL", "TOOLONGCALLSIGN", data);
    ASSERT_EQ(wire.size(), AgwHeaderSize + MaxAgwData);
    // A call keeps at most nine characters, so that its ten-byte field still ends in a NUL.
    EXPECT_EQ(wire.substr(8, 10), std::string("ABCDEFGHI\0", 10));
    EXPECT_EQ(wire.substr(18, 10), std::string("TOOLONGCA\0", 10));
    // The length field must state what was really written. With the uncut length a reader would
    // take the next frame's first ten bytes as data.
    EXPECT_EQ(AgwNumber(bytesOf(wire.substr(28, 4))), MaxAgwData);
}

TEST(AgwFrame, FramesBackWhateverThePiecesTheyCameIn) {
    std::string wire;
    AppendAgwFrame(wire, 'C', "KB0NYK", "N0CALL", "*** CONNECTED With Station KB0NYK\r");
    AppendAgwFrame(wire, 'X', "N0CALL", "", std::string("\x01", 1));
    AppendAgwFrame(wire, 'd', "KB0NYK", "N0CALL");
    // A NUL and high bytes in the data show that it is carried by length and not as a C string.
    AppendAgwFrame(wire, 'D', "KB0NYK", "N0CALL", std::string("\0\xFD\xF0 bytes\r", 10), 0xF0, 2);
    // Single bytes split every field, 7 falls out of step with the header, 36 is exactly one
    // header, and the last size delivers all four frames in one feed.
    for (std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{36}, wire.size()}) {
        AgwReader reader;
        const std::vector<Seen> seen = readAll(reader, wire, piece);
        ASSERT_EQ(seen.size(), 4u) << "pieces of " << piece;
        EXPECT_EQ(seen[0].kind, 'C');
        EXPECT_EQ(seen[0].from, "KB0NYK");
        EXPECT_EQ(seen[0].to, "N0CALL");
        EXPECT_EQ(seen[0].data, "*** CONNECTED With Station KB0NYK\r");
        EXPECT_EQ(seen[1].data, "\x01");
        EXPECT_EQ(seen[2].kind, 'd');
        EXPECT_EQ(seen[2].data, "");
        EXPECT_EQ(seen[3].port, 2);
        EXPECT_EQ(seen[3].pid, 0xF0);
        EXPECT_EQ(seen[3].data, std::string("\0\xFD\xF0 bytes\r", 10));
        // Nothing may be left over once the last frame is complete.
        EXPECT_EQ(reader.partial(), 0u);
    }
}

TEST(AgwFrame, ACallFieldWithoutNulIsItsTenBytes) {
    std::string wire;
    AppendAgwFrame(wire, 'U', "", "");
    // AppendAgwFrame ends a call with a NUL, so the full field has to be patched in by hand at
    // offset 8. The reader must stop at ten bytes and not run on into the next field.
    wire.replace(8, 10, "ABCDEFGHIJ");
    AgwReader reader;
    const std::vector<Seen> seen = readAll(reader, wire, wire.size());
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].from, "ABCDEFGHIJ");
    EXPECT_EQ(seen[0].to, "");
}

TEST(AgwFrame, AHugeLengthIsAFaultAndNothingMoreIsTaken) {
    struct Case {
        std::uint32_t length;
        bool fault;
    };
    // The limit itself is accepted and one more is a fault. The last value has its top bit set and
    // would be negative if read as signed.
    for (const Case& c : {Case{MaxAgwData, false}, Case{MaxAgwData + 1, true},
                          Case{0x7FFFFFFFu, true}, Case{0xFFFFFFFFu, true}}) {
        std::string wire;
        AppendAgwFrame(wire, 'D', "A", "B");
        // Overwrites the zero length with c.length, low byte first. The body below is capped at
        // MaxAgwData, so the huge cases don't need gigabytes of memory.
        for (int i = 0; i < 4; ++i) wire[28 + i] = static_cast<char>(c.length >> (8 * i));
        wire.append(std::min<std::size_t>(c.length, MaxAgwData), 'z');
        std::string after;
        AppendAgwFrame(after, 'd', "A", "B");
        AgwReader reader;
        std::size_t frames = 0;
        // The good frame behind the first shows whether the reader stays in step: two frames when
        // the length is allowed, none after a fault.
        const AgwReader::Fault fault =
            reader.feed(bytesOf(wire + after), [&](const AgwFrame&) { ++frames; });
        if (c.fault) {
            EXPECT_EQ(fault, AgwReader::Fault::HugeLength) << c.length;
            EXPECT_EQ(reader.announced(), c.length);
            EXPECT_EQ(frames, 0u);
            // Stopped: later bytes are not read as frames.
            EXPECT_EQ(reader.feed(bytesOf(after), [&](const AgwFrame&) { ++frames; }),
                      AgwReader::Fault::HugeLength);
            EXPECT_EQ(frames, 0u);
            // Only reset() clears the fault; the same bytes refused a moment ago are then read as
            // a frame.
            reader.reset();
            EXPECT_EQ(reader.feed(bytesOf(after), [&](const AgwFrame&) { ++frames; }),
                      AgwReader::Fault::None);
            EXPECT_EQ(frames, 1u);
        } else {
            EXPECT_EQ(fault, AgwReader::Fault::None);
            EXPECT_EQ(frames, 2u);
        }
    }
}

TEST(AgwFrame, KindsAModemSends) {
    // Case matters: 'X' and 'K' come from a modem, while 'x' and 'k' are refused below.
    for (char kind : std::string("RXGgyYHCDdIKSTU")) EXPECT_TRUE(IsAgwServerKind(kind)) << kind;
    // What a web server or a shell would send first, and the kinds only a client sends.
    for (char kind : std::string("/1 \r\n\0Zzmkx\xFF", 13))
        EXPECT_FALSE(IsAgwServerKind(kind)) << int(kind);
}

} // namespace
} // namespace vektnc
