// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The character set of the user's locale beside code page 437: UTF-8, or an 8-bit set (Latin-1,
// KOI8-R, plain ASCII in the C locale, ...) whose bytes of 128 and more are characters too.
// Typed characters come in it and glyphs go out in it.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vektnc {

class LocaleCharset {
public:
    // UTF-8.
    LocaleCharset() = default;
    // The set nl_langinfo(CODESET) names; a set the system cannot convert counts as ASCII.
    static LocaleCharset named(std::string_view codeset);

    bool utf8() const { return utf8_; }
    // An 8-bit set's byte of 128 or more: the CP437 code of its character, none where the PC
    // has no such character (or the set none at that byte).
    std::optional<std::uint8_t> cp437OfByte(std::uint8_t byte) const;
    // The 8-bit set's byte that shows the glyph of a CP437 code of 128 or more; none where the
    // set has no such character.
    std::optional<std::uint8_t> byteOfCp437(std::uint8_t code) const;

private:
    bool utf8_ = true;
    std::array<std::uint8_t, 128> fromByte_{}; // 0: nothing
    std::array<std::uint8_t, 128> toByte_{};   // 0: nothing
};

} // namespace vektnc
