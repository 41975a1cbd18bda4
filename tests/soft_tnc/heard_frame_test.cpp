// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/soft_tnc/heard_frame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vektnc {
namespace {

using kpc3::FrameKind;

// An AX.25 address field: the call shifted left, the SSID byte with its C/H bit and end bit.
std::string addressField(const std::string& call, int ssid, bool bit7, bool last) {
    // Calls shorter than six are padded with spaces and longer ones cut at six; the padding is
    // shifted left like the call itself.
    std::string field;
    for (std::size_t i = 0; i < 6; ++i)
        field.push_back(static_cast<char>((i < call.size() ? call[i] : ' ') << 1));
    // For LAG-3 as the last field this gives 0x60 | 0x06 | 0x01 = 0x67; for IAH already repeated,
    // 0x60 | 0x80 = 0xE0.
    field.push_back(static_cast<char>(0x60 | ssid << 1 | (bit7 ? 0x80 : 0) | (last ? 1 : 0)));
    return field;
}

// The span only points into the string, so the string must outlive it.
std::span<const std::uint8_t> bytesOf(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

TEST(HeardFrame, AddressesPathAndKinds) {
    struct Case {
        std::string name, bytes;
        kpc3::HeardFrame expected;
    };
    // On the air the destination comes first and the source second, while the expected frame names
    // the source first. IAH has bit 7 set and so counts as having repeated the frame; LAG-3 has
    // not.
    const std::string beacon = addressField("BEACON", 0, false, false) +
                               addressField("N0KN", 0, false, false) +
                               addressField("IAH", 0, true, false) +
                               addressField("LAG", 3, false, true) + "\x03\xF0Hi there \xF0";
    // The control byte 0x54 is 010 1 010 0 in bits: N(R) 2, P set, N(S) 2, and a low 0 for an
    // information frame.
    const std::string info = addressField("N0KN", 1, true, false) +
                             addressField("N0CALL", 15, false, true) +
                             std::string("\x54\xF0text\r", 7); // N(S) 2, N(R) 2, P
    const std::string rr = addressField("N0CALL", 15, false, false) +
                           addressField("N0KN", 1, true, true) +
                           "\x71"; // RR, F, N(R) 3, a response
    const std::string sabm = addressField("N0CALL", 0, false, false) +
                             addressField("W1AW", 0, false, true) +
                             "\x3F"; // AX.25 1.x: no command bits
    // A -1 stands where a frame has no N(S), N(R) or PID: the receive ready has only N(R), the
    // connect request none of the three.
    std::vector<Case> cases = {
        {"beacon",
         beacon,
         {"N0KN",
          "BEACON",
          {{"IAH", true}, {"LAG-3", false}},
          FrameKind::Ui,
          true,
          false,
          false,
          -1,
          -1,
          0xF0,
          "Hi there \xF0"}},
        {"information",
         info,
         {"N0CALL-15", "N0KN-1", {}, FrameKind::I, true, true, true, 2, 2, 0xF0, "text\r"}},
        {"receive ready",
         rr,
         {"N0KN-1", "N0CALL-15", {}, FrameKind::Rr, false, true, true, -1, 3, -1, ""}},
        {"connect request",
         sabm,
         {"W1AW", "N0CALL", {}, FrameKind::Sabm, true, false, true, -1, -1, -1, ""}},
    };
    for (const Case& c : cases) {
        const std::optional<kpc3::HeardFrame> heard = DecodeHeardFrame(bytesOf(c.bytes));
        // ASSERT, not EXPECT, because the next line dereferences the optional.
        ASSERT_TRUE(heard) << c.name;
        EXPECT_EQ(*heard, c.expected) << c.name;
    }
}

TEST(HeardFrame, NoFrameFromBytesThatAreNone) {
    // Neither address carries the end bit, so the bytes appended later stand where a third address
    // would begin.
    const std::string twoOpen =
        addressField("A", 0, false, false) + addressField("B", 0, false, false);
    std::string tooManyHops = addressField("A", 0, false, false);
    for (int i = 0; i < 11; ++i) tooManyHops += addressField("D", i, false, false);
    tooManyHops += "\x03";
    // In turn: nothing, one byte, an end bit already on the destination, no end bit, no control
    // byte after the addresses, and twelve open addresses. Their sizes 0, 1, 8, 16, 14 and 85 all
    // differ, so the size printed tells which one failed.
    for (const std::string& bytes :
         {std::string(), std::string("\x01", 1), addressField("A", 0, false, true) + "\x03",
          twoOpen + "\x03\xF0",
          addressField("A", 0, false, false) + addressField("B", 0, false, true), tooManyHops})
        EXPECT_FALSE(DecodeHeardFrame(bytesOf(bytes))) << bytes.size();
}

} // namespace
} // namespace vektnc
