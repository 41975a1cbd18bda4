// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace vektnc {

namespace {

using Codes = std::vector<int>;

struct KeyCase {
    std::string bytes;
    Codes codes; // PC codes, an extended key as 0 and its scan code
};

// Bytes as a reader can follow them: ESC named, printable ASCII as it is, the rest in hex.
std::string escapedBytes(std::string_view bytes) {
    std::string out;
    for (unsigned char c : bytes) {
        if (!out.empty()) out += ' ';
        if (c == 0x1B) {
            out += "ESC";
        } else if (c > 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "%02X", c);
            out += hex;
        }
    }
    return out;
}

std::string listed(const Codes& codes) {
    std::string out = "{";
    for (int c : codes) {
        if (out.size() > 1) out += ',';
        out += std::to_string(c);
    }
    return out + "}";
}

void collect(KeyDecoder& decoder, Codes& codes, bool force) {
    PcKey key;
    while ((force ? decoder.nextForced(key) : decoder.next(key)) == KeyDecoder::Result::Key) {
        codes.push_back(key.code);
        if (key.isExtended()) codes.push_back(key.scan);
    }
}

// Decodes the bytes pushed at once or one by one (taking keys after each), then decides what is
// left as the escape timeout does.
Codes decode(std::string_view bytes, bool byteByByte) {
    KeyDecoder decoder;
    Codes codes;
    if (byteByByte) {
        for (char c : bytes) {
            decoder.push(std::string_view(&c, 1));
            collect(decoder, codes, false);
        }
    } else {
        decoder.push(bytes);
        collect(decoder, codes, false);
    }
    collect(decoder, codes, true);
    EXPECT_TRUE(decoder.empty());
    return codes;
}

constexpr int X = 0; // the extended-key prefix

// clang-format off
const std::vector<KeyCase> Table = {
    // Ordinary keys, Ctrl letters, Backspace in both forms, Enter, Tab.
    {"a", {'a'}}, {"Z~ ", {'Z', '~', ' '}}, {"\r", {13}}, {"\t", {9}}, {"\x7f", {8}}, {"\b", {8}},
    {"\x01", {1}}, {"\x03", {3}}, {"\x1a", {26}}, {"\x11\x13", {17, 19}}, {"\n", {10}},
    // Ctrl-@ is the extended key 3, never a lone 0 that would swallow the next key.
    {std::string("\0a", 2), {X, 3, 'a'}},
    // Esc, decided by the timeout; twice.
    {"\x1b", {27}}, {"\x1b\x1b", {27, 27}},
    // Alt with letters, digits and minus as ESC prefix.
    {"\x1b" "a", {X, 30}}, {"\x1bx", {X, 45}}, {"\x1bX", {X, 45}}, {"\x1bz", {X, 44}},
    {"\x1bq", {X, 16}}, {"\x1bm", {X, 50}}, {"\x1b-", {X, 130}}, {"\x1b" "1", {X, 120}},
    {"\x1b" "0", {X, 129}}, {"\x1b\x7f", {X, 14}}, {"\x1b\r", {X, 28}},
    // The TNC command keys: Alt-F, Alt-P, Alt-N, Alt-A, Ctrl-K.
    {"\x1b" "f", {X, 33}}, {"\x1bp", {X, 25}}, {"\x1bn", {X, 49}}, {"\x1b" "A", {X, 30}},
    {"\x0b", {11}},
    // Alt with keys the PC gives nothing for: dropped together with the ESC.
    {"\x1b!a", {'a'}}, {"\x1b\x01" "a", {'a'}}, {"\x1b\xc3\xa9" "a", {'a'}},
    // A byte of 128 or more is never Alt (a Latin-1 \xe1 would fire Alt-A, \xf8 Alt-X):
    // where it cannot be UTF-8 it is dropped.
    {"\xe1", {}}, {"\xf8", {}}, {"\xad", {}}, {"\xe1x", {'x'}}, {"\xc3(", {'('}},
    // UTF-8 to code page 437; characters without a PC key are dropped whole.
    {"\xc3\xa9", {130}}, {"a\xc3\xbc" "b", {'a', 129, 'b'}}, {"\xc2\xbd", {171}},
    {"\xe2\x96\x91", {176}}, {"\xc3\x9f", {225}}, {"\xc2\xa0", {255}}, {"\xe2\x82\xac" "a", {'a'}},
    {"\xe2\x98\xba" "a", {'a'}}, {"\xf0\x9f\x98\x80" "a", {'a'}},
    // F1 to F10: SS3, CSI, the Linux console, rxvt.
    {"\x1bOP", {X, 59}}, {"\x1bOQ", {X, 60}}, {"\x1bOR", {X, 61}}, {"\x1bOS", {X, 62}},
    {"\x1b[15~", {X, 63}}, {"\x1b[17~", {X, 64}}, {"\x1b[18~", {X, 65}}, {"\x1b[19~", {X, 66}},
    {"\x1b[20~", {X, 67}}, {"\x1b[21~", {X, 68}}, {"\x1b[23~", {X, 133}}, {"\x1b[24~", {X, 134}},
    {"\x1b[[A", {X, 59}}, {"\x1b[[C", {X, 61}}, {"\x1b[[E", {X, 63}},
    {"\x1b[11~", {X, 59}}, {"\x1b[12~", {X, 60}}, {"\x1b[13~", {X, 61}}, {"\x1b[14~", {X, 62}},
    // Alt-F1 to Alt-F10: modifier parameters (Alt 3, Meta 9), ESC prefix, old SS3 form.
    {"\x1b[1;3P", {X, 104}}, {"\x1b[1;3S", {X, 107}}, {"\x1b[15;3~", {X, 108}},
    {"\x1b[17;3~", {X, 109}}, {"\x1b[21;3~", {X, 113}}, {"\x1b[1;9Q", {X, 105}},
    {"\x1b\x1bOP", {X, 104}}, {"\x1b\x1b[21~", {X, 113}}, {"\x1b\x1b[[A", {X, 104}},
    {"\x1bO3R", {X, 106}}, {"\x1b[18;3~", {X, 110}}, {"\x1b[20;3~", {X, 112}},
    // Shift and Ctrl with function keys, rxvt's ^ for Ctrl.
    {"\x1b[1;2P", {X, 84}}, {"\x1b[21;2~", {X, 93}}, {"\x1b[1;5P", {X, 94}}, {"\x1b[21;5~", {X, 103}},
    {"\x1b[11^", {X, 94}},
    // Cursor and editing keys in their forms.
    {"\x1b[A", {X, 72}}, {"\x1b[B", {X, 80}}, {"\x1b[C", {X, 77}}, {"\x1b[D", {X, 75}},
    {"\x1bOA", {X, 72}}, {"\x1bOD", {X, 75}}, {"\x1b[H", {X, 71}}, {"\x1b[F", {X, 79}},
    {"\x1bOH", {X, 71}}, {"\x1bOF", {X, 79}}, {"\x1b[1~", {X, 71}}, {"\x1b[4~", {X, 79}},
    {"\x1b[7~", {X, 71}}, {"\x1b[8~", {X, 79}}, {"\x1b[5~", {X, 73}}, {"\x1b[6~", {X, 81}},
    {"\x1b[2~", {X, 82}}, {"\x1b[3~", {X, 83}},
    // ... with modifiers: Shift leaves them alone, Ctrl and Alt have codes of their own.
    {"\x1b[1;2A", {X, 72}}, {"\x1b[1;5D", {X, 115}}, {"\x1b[1;5C", {X, 116}}, {"\x1b[1;3A", {X, 152}},
    {"\x1b[5;5~", {X, 132}}, {"\x1b[3;3~", {X, 163}}, {"\x1b\x1b[A", {X, 152}},
    {"\x1bOd", {X, 115}}, {"\x1b[a", {X, 72}}, {"\x1b[2$", {X, 82}},
    // Shift-Tab; the keypad in application mode.
    {"\x1b[Z", {X, 15}}, {"\x1bOM", {13}}, {"\x1bOp", {'0'}}, {"\x1bOy", {'9'}}, {"\x1bOk", {'+'}},
    // A sequence's beginning decided as it stands: Alt-[ and Alt-O; a half sequence is dropped.
    {"\x1b[", {X, 26}}, {"\x1bO", {X, 24}}, {"\x1b[1;", {}}, {"\x1b[[", {}},
    {"\x1b\x1b[", {27, X, 26}},
    // Unknown sequences are dropped whole, with nothing leaking around them.
    {"x\x1b[200~y", {'x', 'y'}}, {"\x1b[?1;2c", {}}, {"\x1b[99~", {}}, {"\x1b[1;5E", {}},
    {"\x1b[27;3;97~", {}}, {"\x1b[I", {}}, {"\x1b[1;2;3;4A", {}}, {"\x1b[1:3A", {}},
    {"\x1bOZ", {}}, {"\x1b[[Z", {}}, {"\x1b[1;3\xc3\xa9", {130}},
    // A control byte breaks a sequence off and is decoded afresh.
    {"\x1b[1;\x1b[A", {X, 72}}, {"\x1b[1\r", {13}},
};
// clang-format on

TEST(KeyDecoder, TableAtOnceAndByteByByte) {
    for (const KeyCase& c : Table) {
        for (bool byteByByte : {false, true}) {
            const Codes got = decode(c.bytes, byteByByte);
            EXPECT_EQ(got, c.codes) << "bytes " << escapedBytes(c.bytes)
                                    << (byteByByte ? " (one at a time)" : " (at once)")
                                    << ": expected " << listed(c.codes) << ", got " << listed(got);
        }
    }
}

TEST(KeyDecoder, InAnEightBitLocaleHighBytesAreItsCharacters) {
    KeyDecoder decoder;
    decoder.setCharset(LocaleCharset::named("ISO-8859-1"));
    // é, ü, ½ and ß of Latin-1; ø has no PC character; ESC with é is no PC key.
    decoder.push("\xe9\xfc\xbd\xdf\xf8\x1b\xe9x");
    Codes codes;
    collect(decoder, codes, true);
    EXPECT_EQ(codes, (Codes{130, 129, 171, 225, 'x'}));
}

TEST(KeyDecoder, LoneEscapeWaitsForTheDecision) {
    KeyDecoder decoder;
    PcKey key;
    decoder.push("\x1b");
    EXPECT_EQ(decoder.next(key), KeyDecoder::Result::Again);
    EXPECT_EQ(decoder.next(key), KeyDecoder::Result::Again); // asking again takes nothing
    ASSERT_EQ(decoder.nextForced(key), KeyDecoder::Result::Key);
    EXPECT_EQ(key, PcKey::character(27));
    // What comes after the decision is a key of its own, not the rest of a sequence.
    decoder.push("[A");
    ASSERT_EQ(decoder.next(key), KeyDecoder::Result::Key);
    EXPECT_EQ(key, PcKey::character('['));
    ASSERT_EQ(decoder.next(key), KeyDecoder::Result::Key);
    EXPECT_EQ(key, PcKey::character('A'));
    EXPECT_EQ(decoder.next(key), KeyDecoder::Result::Empty);
}

TEST(KeyDecoder, CompleteKeysBeforeAPartialOneNeedNoDecision) {
    KeyDecoder decoder;
    PcKey key;
    decoder.push("\x1bOPq\x1b[1;3");
    ASSERT_EQ(decoder.next(key), KeyDecoder::Result::Key);
    EXPECT_EQ(key, PcKey::extended(59));
    ASSERT_EQ(decoder.next(key), KeyDecoder::Result::Key);
    EXPECT_EQ(key, PcKey::character('q'));
    EXPECT_EQ(decoder.next(key), KeyDecoder::Result::Again);
    decoder.push("P");
    ASSERT_EQ(decoder.next(key), KeyDecoder::Result::Key);
    EXPECT_EQ(key, PcKey::extended(104));
}

} // namespace

} // namespace vektnc
