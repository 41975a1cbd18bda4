// SPDX-License-Identifier: GPL-2.0-or-later
// Frames on the wire: addresses with their SSIDs and has-been-repeated bits, the control fields
// of modulo 8 and 128, and every way a frame from the air can be broken.

#include "ax25/frame.h"
#include "ax25/xid.h"
#include "station.h"

#include <gtest/gtest.h>

namespace vektnc {

namespace {

std::string hex(std::string_view bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (const char c : bytes) {
        // Without the cast a byte such as 9C could be a negative char, and the shift below would
        // index before the digit table.
        const auto b = static_cast<unsigned char>(c);
        if (!text.empty()) text += ' ';
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    return text;
}

// Steps three characters at a time, two digits and a separator, so "9C 60" gives two bytes. The
// separator is skipped unread; a lone space or an empty text gives no bytes.
std::string unhex(std::string_view text) {
    std::string bytes;
    for (std::size_t i = 0; i + 1 < text.size(); i += 3) {
        bytes += static_cast<char>(std::stoi(std::string(text.substr(i, 2)), nullptr, 16));
    }
    return bytes;
}

// The text must be a valid callsign, since the result is dereferenced unchecked. Text that may be
// refused goes through ParseAx25Address directly.
Ax25Address call(const char* text) {
    return *ParseAx25Address(text);
}

TEST(Ax25Address, CallsignsAsTextAndTheirLimits) {
    struct Case {
        const char* text;
        const char* parsed; // nullptr: refused
    };
    // The rows sit on both sides of the limits: SSID 15 passes and 16 does not, and a seven-letter
    // call is refused. Lower case is raised to upper case, and an SSID of 0 is dropped from the
    // text, so W0XI-0 reads back as W0XI.
    const Case cases[] = {
        {"N0CALL", "N0CALL"},
        {"n0kn-1", "N0KN-1"},
        {"KB0NYK-15", "KB0NYK-15"},
        {"W0XI-0", "W0XI"},
        {"A", "A"},
        {"KB0NYK-16", nullptr},
        {"TOOLONG", nullptr},
        {"", nullptr},
        {"-1", nullptr},
        {"N0KN-", nullptr},
        {"N0KN-1X", nullptr},
        {"N0 KN", nullptr},
        {"N0KN*", nullptr},
        {"N0KN-100", nullptr},
    };
    for (const Case& c : cases) {
        const auto address = ParseAx25Address(c.text);
        if (c.parsed == nullptr) {
            EXPECT_FALSE(address) << c.text;
        } else {
            // ASSERT rather than EXPECT, as the next line dereferences the result.
            ASSERT_TRUE(address) << c.text;
            EXPECT_EQ(Ax25AddressText(*address), c.parsed);
        }
    }
}

TEST(Ax25Frame, KnownBytesOfBothModulos) {
    struct Case {
        const char* what;
        Ax25Kind kind;
        Ax25Role role;
        bool pf;
        unsigned ns, nr;
        Ax25Modulo modulo;
        const char* control; // what follows the addresses
    };
    const Case cases[] = {
        {"SABM with P", Ax25Kind::SABM, Ax25Role::Command, true, 0, 0, Ax25Modulo::Eight, "3F"},
        {"SABME with P", Ax25Kind::SABME, Ax25Role::Command, true, 0, 0, Ax25Modulo::Eight, "7F"},
        {"UA with F", Ax25Kind::UA, Ax25Role::Response, true, 0, 0, Ax25Modulo::Eight, "73"},
        {"DM", Ax25Kind::DM, Ax25Role::Response, false, 0, 0, Ax25Modulo::Eight, "0F"},
        {"DISC with P", Ax25Kind::DISC, Ax25Role::Command, true, 0, 0, Ax25Modulo::Eight, "53"},
        {"RR R5 with F", Ax25Kind::RR, Ax25Role::Response, true, 0, 5, Ax25Modulo::Eight, "B1"},
        {"RNR R2", Ax25Kind::RNR, Ax25Role::Response, false, 0, 2, Ax25Modulo::Eight, "45"},
        {"REJ R7", Ax25Kind::REJ, Ax25Role::Response, false, 0, 7, Ax25Modulo::Eight, "E9"},
        {"SREJ R1", Ax25Kind::SREJ, Ax25Role::Response, false, 0, 1, Ax25Modulo::Eight, "2D"},
        {"I S3 R6", Ax25Kind::I, Ax25Role::Command, false, 3, 6, Ax25Modulo::Eight, "C6 F0"},
        {"I S100 R77 P, modulo 128", Ax25Kind::I, Ax25Role::Command, true, 100, 77,
         Ax25Modulo::OneTwentyEight, "C8 9B F0"},
        {"RR R127 F, modulo 128", Ax25Kind::RR, Ax25Role::Response, true, 0, 127,
         Ax25Modulo::OneTwentyEight, "01 FF"},
        {"SREJ R64, modulo 128", Ax25Kind::SREJ, Ax25Role::Response, false, 0, 64,
         Ax25Modulo::OneTwentyEight, "0D 80"},
        {"UI", Ax25Kind::UI, Ax25Role::Command, false, 0, 0, Ax25Modulo::Eight, "03 F0"},
    };
    // N0KN-1 from N0CALL, command: the destination's C bit set.
    const std::string commandAddresses = "9C 60 96 9C 40 40 E2 9C 60 86 82 98 98 61";
    // For a response the C bit moves to the source: E2 becomes 62 and 61 becomes E1. Bit 0 of the
    // source's last byte stays set in both, as no digipeater follows.
    const std::string responseAddresses = "9C 60 96 9C 40 40 62 9C 60 86 82 98 98 E1";
    for (const Case& c : cases) {
        Ax25Frame frame;
        frame.destination = call("N0KN-1");
        frame.source = call("N0CALL");
        frame.role = c.role;
        frame.kind = c.kind;
        frame.pollFinal = c.pf;
        frame.ns = static_cast<std::uint8_t>(c.ns);
        frame.nr = static_cast<std::uint8_t>(c.nr);
        std::string bytes;
        AppendAx25Frame(frame, c.modulo, bytes);
        const std::string& addresses =
            c.role == Ax25Role::Command ? commandAddresses : responseAddresses;
        EXPECT_EQ(hex(bytes), addresses + " " + c.control) << c.what;
        Ax25Frame back;
        // Decoding must use the modulo of the encoding; a decoder set to the other one would split
        // the control field differently.
        ASSERT_EQ(DecodeAx25Frame(bytes, c.modulo, back), Ax25DecodeError::None) << c.what;
        EXPECT_EQ(DescribeAx25(back), DescribeAx25(frame)) << c.what;
        EXPECT_EQ(back.role, c.role) << c.what;
    }
}

TEST(Ax25Frame, PathsOfUpToEightKeepTheirOrderAndRepeatedBits) {
    // Starts at 0 so that a frame without digipeaters is covered, and includes the maximum itself.
    for (std::size_t hops = 0; hops <= Ax25MaxDigipeaters; ++hops) {
        Ax25Frame frame;
        frame.destination = call("BEACON");
        frame.source = call("KB0NYK-2");
        for (std::size_t i = 0; i < hops; ++i) {
            Ax25Address digi = call("WIDE");
            // The SSID numbers the hops, WIDE-1, WIDE-2 and so on, so a swapped pair can't go
            // unnoticed among equal callsigns.
            digi.ssid = static_cast<std::uint8_t>(i + 1);
            // Repeated bits alternate, so a bit that lands on a neighbouring hop makes the paths
            // differ.
            frame.path.push(digi, i % 2 == 0);
        }
        frame.kind = Ax25Kind::UI;
        // The info starts with F0, the same value as the PID before it, and must still come back
        // whole.
        frame.info = std::string("\xF0 marker", 8);
        std::string bytes;
        AppendAx25Frame(frame, Ax25Modulo::Eight, bytes);
        Ax25Frame back;
        ASSERT_EQ(DecodeAx25Frame(bytes, Ax25Modulo::Eight, back), Ax25DecodeError::None) << hops;
        EXPECT_TRUE(back.path == frame.path) << hops << " hops";
        EXPECT_EQ(back.info, frame.info);
        const Ax25Path reply = back.path.reversed();
        // The loop below indexes the reply's hops by this count, so a wrong count ends the test
        // here.
        ASSERT_EQ(reply.count, hops);
        for (std::size_t i = 0; i < hops; ++i) {
            // With three hops WIDE-1, WIDE-2, WIDE-3 the reply must read WIDE-3, WIDE-2, WIDE-1.
            EXPECT_EQ(reply.hops[i].address, frame.path.hops[hops - 1 - i].address);
            EXPECT_FALSE(reply.hops[i].repeated) << "the reply path starts unrepeated";
        }
    }
}

TEST(Ax25Frame, BrokenFramesSayWhy) {
    const std::string dest = "9C 60 96 9C 40 40 E2";
    const std::string src = "9C 60 86 82 98 98 61";
    // Bit 0 is clear here, 60 against 61, which tells the decoder that digipeater addresses follow
    // the source.
    const std::string srcNotLast = "9C 60 86 82 98 98 60";
    // Nine well-formed addresses, with the end bit on the last alone (E1 against E0), so that
    // their number is what the decoder objects to.
    std::string nineDigis;
    for (int i = 0; i < 9; ++i)
        nineDigis += i == 8 ? " AE 92 88 8A 40 40 E1" : " AE 92 88 8A 40 40 E0";
    struct Case {
        const char* what;
        std::string bytes;
        Ax25Modulo modulo;
        Ax25DecodeError error;
    };
    // Most rows alter one thing in a frame that would otherwise decode: D6 is a lower-case k
    // shifted left by one, 40 a shifted space, and 61 a shifted 0 with the end bit set. The modulo
    // matters as well: 01 alone is a whole RR in modulo 8 but half a control field in modulo 128.
    const Case cases[] = {
        {"nothing", "", Ax25Modulo::Eight, Ax25DecodeError::BadAddress},
        {"one address and a half", dest + " 9C 60 86", Ax25Modulo::Eight,
         Ax25DecodeError::BadAddress},
        {"the field ends after the destination", "9C 60 96 9C 40 40 E3 " + src + " 3F",
         Ax25Modulo::Eight, Ax25DecodeError::BadAddress},
        {"a lower-case letter", "9C 60 D6 9C 40 40 E2 " + src + " 3F", Ax25Modulo::Eight,
         Ax25DecodeError::BadAddress},
        {"a space inside the callsign", "9C 40 96 9C 40 40 E2 " + src + " 3F", Ax25Modulo::Eight,
         Ax25DecodeError::BadAddress},
        {"the extension bit inside a callsign", "9C 61 96 9C 40 40 E2 " + src + " 3F",
         Ax25Modulo::Eight, Ax25DecodeError::BadAddress},
        {"nine digipeaters", dest + " " + srcNotLast + nineDigis + " 03 F0", Ax25Modulo::Eight,
         Ax25DecodeError::TooManyDigipeaters},
        {"no control field", dest + " " + src, Ax25Modulo::Eight, Ax25DecodeError::ShortControl},
        {"an I frame without PID", dest + " " + src + " 00", Ax25Modulo::Eight,
         Ax25DecodeError::ShortControl},
        {"half a control field of modulo 128", dest + " " + src + " 01", Ax25Modulo::OneTwentyEight,
         Ax25DecodeError::ShortControl},
        {"a UI frame without PID", dest + " " + src + " 03", Ax25Modulo::Eight,
         Ax25DecodeError::ShortControl},
        {"no such U frame", dest + " " + src + " 27", Ax25Modulo::Eight,
         Ax25DecodeError::UnknownControl},
        {"an RR with an info field", dest + " " + src + " 01 41", Ax25Modulo::Eight,
         Ax25DecodeError::UnknownControl},
        {"a SABM with an info field", dest + " " + src + " 3F 41", Ax25Modulo::Eight,
         Ax25DecodeError::UnknownControl},
        {"reserved bits of a modulo-128 S frame", dest + " " + src + " 21 00",
         Ax25Modulo::OneTwentyEight, Ax25DecodeError::UnknownControl},
        {"longer than the longest frame", dest + " " + src + " 03 F0", Ax25Modulo::Eight,
         Ax25DecodeError::TooLong},
    };
    for (const Case& c : cases) {
        std::string bytes = unhex(c.bytes + " ");
        // The row's own bytes are a valid UI frame, so the padding to one byte over the limit is
        // what gets it refused.
        if (c.error == Ax25DecodeError::TooLong) bytes.resize(Ax25MaxFrame + 1, 'x');
        Ax25Frame frame;
        EXPECT_EQ(DecodeAx25Frame(bytes, c.modulo, frame), c.error) << c.what;
    }
    std::string longest = unhex(dest + " " + src + " 03 F0 ");
    // Exactly at the limit, the other side of the TooLong row: the same frame one byte shorter
    // must decode.
    longest.resize(Ax25MaxFrame, 'x');
    Ax25Frame frame;
    EXPECT_EQ(DecodeAx25Frame(longest, Ax25Modulo::Eight, frame), Ax25DecodeError::None)
        << "the longest frame itself is taken";
}

TEST(Ax25Xid, ParametersRoundTripAndABrokenFieldIsRefused) {
    Ax25Xid xid;
    xid.selectiveReject = true;
    xid.modulo = Ax25Modulo::OneTwentyEight;
    xid.iFieldRx = 256;
    xid.windowRx = 32;
    xid.ackTimerMs = 3000;
    xid.retries = 10;
    const std::string info = EncodeAx25Xid(xid);
    // The last two bytes are the group length, high byte first: 00 17 means 23 bytes of parameters
    // follow.
    EXPECT_EQ(hex(info.substr(0, 4)), "82 80 00 17");
    const auto back = ParseAx25Xid(info);
    // Ends the test on a refused field, as the checks below read through the result.
    ASSERT_TRUE(back);
    EXPECT_EQ(back->selectiveReject, true);
    EXPECT_EQ(back->modulo, Ax25Modulo::OneTwentyEight);
    EXPECT_EQ(back->iFieldRx, 256);
    EXPECT_EQ(back->windowRx, 32);
    EXPECT_EQ(back->ackTimerMs, 3000);
    EXPECT_EQ(back->retries, 10);

    // The length bytes are what most rows get wrong. In the second, 00 05 promises five bytes and
    // three follow; in the fourth, the group has two bytes, both used by the parameter's header,
    // while its length asks for two more.
    const char* const broken[] = {
        "81 80 00 00",          // not the format indicator
        "82 80 00 05 08 01 04", // the group runs past the end
        "82 80 00 03 08 00 04", // a parameter of no length
        "82 80 00 02 08 02",    // a value past the group
        "82 80",                // no group length
    };
    for (const char* b : broken) EXPECT_FALSE(ParseAx25Xid(unhex(std::string(b) + " "))) << b;
    EXPECT_TRUE(ParseAx25Xid("")) << "an empty XID field offers nothing and is no error";
}

} // namespace

} // namespace vektnc
