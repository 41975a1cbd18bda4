// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// How each code page 437 glyph is written on the user's terminal: in a UTF-8 locale as the
// Unicode glyph; otherwise as the character of the locale's own set, the line-drawing glyphs
// through the terminal's alternate character set (so frames stay whole), and an ASCII
// stand-in for the rest.

#include "platform/terminal/locale_charset.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace vektnc {

// The terminal's alternate character set as terminfo tells it: `chars` holds pairs of a VT100
// line-drawing letter and the terminal's own character for it (acsc); `on` and `off` switch
// to it and back (smacs, rmacs). Empty where the terminal has none.
struct AlternateCharset {
    std::string chars, on, off;
};

class GlyphSet {
public:
    // UTF-8: every glyph as it is.
    GlyphSet() : GlyphSet(LocaleCharset(), AlternateCharset()) {}
    GlyphSet(const LocaleCharset& charset, const AlternateCharset& acs);

    // Appends the glyph of `code`; `inAlternate` is whether the terminal is in its alternate
    // character set, switched as the glyph needs.
    void append(std::string& out, bool& inAlternate, std::uint8_t code) const {
        const Glyph& glyph = glyphs_[code];
        if (glyph.alternate != inAlternate) switchSet(out, inAlternate);
        out.append(glyph.bytes.data(), glyph.size);
    }
    // Switches back to the normal character set, where it was left in the alternate one.
    void leaveAlternate(std::string& out, bool& inAlternate) const;

private:
    void switchSet(std::string& out, bool& inAlternate) const;

    struct Glyph {
        std::array<char, 4> bytes{};
        std::uint8_t size = 0;
        bool alternate = false;
    };
    std::array<Glyph, 256> glyphs_{};
    std::string on_, off_;
};

} // namespace vektnc
