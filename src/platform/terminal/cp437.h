// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Code page 437, the PC's character set: the glyph of every code as a Unicode code point, the
// way back for typed characters, and UTF-8 encoding for the terminal.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace vektnc {

namespace Cp437 {

// The glyph of each code, control codes included (1 is ☺, 127 is ⌂); 0 is shown as a space.
extern const std::array<char32_t, 256> Glyphs;

inline char32_t ToUnicode(std::uint8_t code) {
    return Glyphs[code];
}

// The code whose glyph is `codePoint`; none when the PC had no such glyph. A space is 32, not 0.
std::optional<std::uint8_t> FromUnicode(char32_t codePoint);

// Appends the UTF-8 form of a Unicode scalar value.
void AppendUtf8(std::string& out, char32_t codePoint);

} // namespace Cp437

} // namespace vektnc
