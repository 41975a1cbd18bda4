// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/terminal/locale_charset.h"

#include "platform/terminal/cp437.h"

#include <cctype>
#include <iconv.h>

namespace vektnc {

namespace {
// "UTF-8", "utf8" and "UTF8" are all the same set.
std::string normalised(std::string_view name) {
    std::string out;
    for (char c : name)
        if (c != '-' && c != '_')
            out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// The Unicode character of one byte of `codeset`; none when it has none there.
std::optional<char32_t> decodeByte(iconv_t converter, std::uint8_t byte) {
    // One input byte is offered with room for exactly one 32-bit character, so success means a
    // whole character came out.
    char in = static_cast<char>(byte);
    char32_t out = 0;
    char* inPtr = &in;
    char* outPtr = reinterpret_cast<char*>(&out);
    std::size_t inLeft = 1, outLeft = sizeof out;
    // The call without buffers puts the converter back in its initial state, so nothing left by an
    // earlier byte affects this one.
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
    if (iconv(converter, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1) ||
        outLeft != 0)
        return std::nullopt;
    return out;
}
} // namespace

LocaleCharset LocaleCharset::named(std::string_view codeset) {
    LocaleCharset set;
    if (normalised(codeset) == "UTF8") return set;
    // Set before the converter is opened: if that fails, both tables stay empty and neither lookup
    // finds anything.
    set.utf8_ = false;
    const iconv_t converter = iconv_open("UTF-32LE", std::string(codeset).c_str());
    if (converter == reinterpret_cast<iconv_t>(-1)) return set;
    for (int byte = 0x80; byte < 0x100; ++byte) {
        const auto character = decodeByte(converter, static_cast<std::uint8_t>(byte));
        if (!character) continue;
        const auto code = Cp437::FromUnicode(*character);
        // Only the PC's characters above 127: its pictures of control codes are not typed.
        if (!code || *code < 0x80) continue;
        // In Latin-1, byte 0xE9 (e acute) is CP437 code 0x82, so fromByte_[0x69] becomes 0x82 and
        // toByte_[0x02] becomes 0xE9. Stored values are 0x80 or more, which leaves 0 free to mean
        // nothing.
        set.fromByte_[byte - 0x80] = *code;
        // Where two bytes give the same code, the lower byte is kept for output, though both are
        // still read.
        if (set.toByte_[*code - 0x80] == 0)
            set.toByte_[*code - 0x80] = static_cast<std::uint8_t>(byte);
    }
    iconv_close(converter);
    return set;
}

std::optional<std::uint8_t> LocaleCharset::cp437OfByte(std::uint8_t byte) const {
    // The range test has to come before the lookup, as a byte below 0x80 would index outside the
    // table.
    if (utf8_ || byte < 0x80 || fromByte_[byte - 0x80] == 0) return std::nullopt;
    return fromByte_[byte - 0x80];
}

std::optional<std::uint8_t> LocaleCharset::byteOfCp437(std::uint8_t code) const {
    if (utf8_ || code < 0x80 || toByte_[code - 0x80] == 0) return std::nullopt;
    return toByte_[code - 0x80];
}

} // namespace vektnc
