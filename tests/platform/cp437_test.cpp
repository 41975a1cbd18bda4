// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/terminal/cp437.h"

#include <gtest/gtest.h>

#include <utility>

namespace vektnc {

namespace {

TEST(Cp437, EveryCodeComesBackFromItsGlyph) {
    // Code 0 draws as a space, but a space encodes back to 32, so 0 cannot make the round trip and
    // the loop starts at 1.
    EXPECT_EQ(Cp437::ToUnicode(0), U' ');
    for (int code = 1; code < 256; ++code) {
        const auto back = Cp437::FromUnicode(Cp437::ToUnicode(static_cast<std::uint8_t>(code)));
        // Ends the test here, since reading an empty optional below would be undefined.
        ASSERT_TRUE(back.has_value()) << "code " << code;
        EXPECT_EQ(*back, code) << "code " << code;
    }
    EXPECT_EQ(Cp437::FromUnicode(U' '), 32);
    EXPECT_FALSE(Cp437::FromUnicode(U'€').has_value());
}

// Nothing drawn from a cell may reach the terminal as a control character.
TEST(Cp437, EveryGlyphIsPrintable) {
    for (int code = 0; code < 256; ++code) {
        const char32_t cp = Cp437::ToUnicode(static_cast<std::uint8_t>(code));
        // Rules out the C0 controls, DEL and the C1 range: code 155 passed through unchanged would
        // be U+009B, the one-character CSI. U+00A0, the glyph of 255, is just outside.
        EXPECT_TRUE(cp >= 0x20 && cp != 0x7F && !(cp >= 0x80 && cp < 0xA0)) << "code " << code;
    }
}

// The round trip would still pass with two glyphs exchanged; these literal pairs pin each listed
// code to its own.
TEST(Cp437, GlyphsOfThePopupFramesAndStatusLine) {
    const std::pair<int, char32_t> frames[] = {
        {179, U'│'}, {180, U'┤'}, {183, U'╖'}, {184, U'╕'}, {186, U'║'},     {187, U'╗'},
        {188, U'╝'}, {189, U'╜'}, {190, U'╛'}, {191, U'┐'}, {192, U'└'},     {195, U'├'},
        {196, U'─'}, {200, U'╚'}, {201, U'╔'}, {205, U'═'}, {211, U'╙'},     {212, U'╘'},
        {213, U'╒'}, {214, U'╓'}, {217, U'┘'}, {218, U'┌'}, {174, U'«'},     {175, U'»'},
        {1, U'☺'},   {127, U'⌂'}, {128, U'Ç'}, {130, U'é'}, {255, U'\u00A0'}};
    for (const auto& [code, glyph] : frames)
        EXPECT_EQ(Cp437::ToUnicode(static_cast<std::uint8_t>(code)), glyph) << "code " << code;
}

TEST(Cp437, Utf8OfEachLength) {
    // One to four bytes: U+00E9 splits into 00011 and 101001, giving C3 A9.
    const std::pair<char32_t, std::string> cases[] = {{U'A', "A"},
                                                      {U'é', "\xc3\xa9"},
                                                      {U'═', "\xe2\x95\x90"},
                                                      {U'\U0001F600', "\xf0\x9f\x98\x80"}};
    for (const auto& [cp, bytes] : cases) {
        // Fresh for each case, because AppendUtf8 adds to what the string holds.
        std::string out;
        Cp437::AppendUtf8(out, cp);
        EXPECT_EQ(out, bytes) << "U+" << std::hex << static_cast<unsigned>(cp);
    }
}

} // namespace

} // namespace vektnc
