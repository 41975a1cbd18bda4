// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/terminal/glyph_set.h"

#include "platform/terminal/cp437.h"

namespace vektnc {

namespace {
// Line glyphs by the sides they join (up 1, down 2, left 4, right 8), for codes 0xB3 to 0xDA;
// double lines join like single ones, which is all a VT100's set can draw.
// clang-format off
constexpr std::array<std::uint8_t, 0xDA - 0xB3 + 1> LineSides = {
    3, 7, 7, 7, 6, 6, 7, 3, 6, 5, 5, 5, 6,          // B3-BF
    9, 13, 14, 11, 12, 15, 11, 11, 9, 10, 13, 14, 11, 12, 15, 13, // C0-CF
    13, 14, 14, 9, 9, 10, 10, 15, 15, 5, 10,        // D0-DA
};
// clang-format on

// The VT100 line-drawing letter for a set of sides.
char lineLetter(std::uint8_t sides) {
    switch (sides) {
    case 3: return 'x';
    case 12: return 'q';
    case 6: return 'k';
    case 5: return 'j';
    case 9: return 'm';
    case 10: return 'l';
    case 7: return 'u';
    case 11: return 't';
    case 13: return 'v';
    case 14: return 'w';
    default: return 'n';
    }
}

// The VT100 letter of the other glyphs its set has; 0 for none.
char acsLetter(std::uint8_t code) {
    if (code >= 0xB3 && code <= 0xDA) return lineLetter(LineSides[code - 0xB3]);
    switch (code) {
    case 0x04: return '`'; // diamond
    case 0x07:
    case 0xF9:
    case 0xFA: return '~'; // bullet
    case 0x18: return '-'; // arrows
    case 0x19: return '.';
    case 0x1A: return '+';
    case 0x1B: return ',';
    case 0xB0:
    case 0xB1:
    case 0xB2: return 'a'; // shades
    case 0xDB:
    case 0xDC:
    case 0xDD:
    case 0xDE:
    case 0xDF: return '0'; // blocks
    case 0x9C: return '}'; // pound
    case 0xE3: return '{'; // pi
    case 0xF1: return 'g'; // plus-minus
    case 0xF2: return 'z'; // greater or equal
    case 0xF3: return 'y'; // less or equal
    case 0xF8: return 'f'; // degree
    default: return 0;
    }
}

// ASCII stand-ins for the glyphs of 1 to 31 and 127 to 255, where no better way is left.
constexpr std::string_view LowStandIns = " @@****oo0o*****><|!PS-|^v><L-^v";
constexpr std::string_view HighStandIns = "^"
                                          "CueaaaaceeeiiiAAEaAooouuyOUcLYPf"
                                          "aiounNao?--%%!<>###|+||++||+++++"
                                          "++++-++||++++=+++++++++++++#####"
                                          "aBGpSsutFOOdifen=+><()/~o..vn2# ";

char standIn(std::uint8_t code) {
    if (code >= 0xB3 && code <= 0xDA) {
        const std::uint8_t sides = LineSides[code - 0xB3];
        if (sides == 3) return '|';
        if (sides == 12) return code == 0xCD ? '=' : '-';
        return '+';
    }
    if (code < 0x20) return LowStandIns[code];
    if (code >= 0x7F) return HighStandIns[code - 0x7F];
    return static_cast<char>(code);
}
} // namespace

GlyphSet::GlyphSet(const LocaleCharset& charset, const AlternateCharset& acs)
    : on_(acs.on), off_(acs.off) {
    for (int c = 0; c < 256; ++c) {
        const auto code = static_cast<std::uint8_t>(c);
        Glyph& glyph = glyphs_[code];
        std::string bytes;
        if (charset.utf8()) {
            Cp437::AppendUtf8(bytes, Cp437::ToUnicode(code));
        } else if (code >= 0x20 && code < 0x7F) {
            bytes = static_cast<char>(code);
        } else if (const auto own = charset.byteOfCp437(code)) {
            bytes = static_cast<char>(*own);
        } else if (const char letter = acsLetter(code);
                   letter != 0 && !acs.on.empty() && !acs.off.empty()) {
            for (std::size_t i = 0; i + 1 < acs.chars.size(); i += 2) {
                if (acs.chars[i] != letter) continue;
                bytes = acs.chars[i + 1];
                glyph.alternate = true;
                break;
            }
        }
        if (bytes.empty()) bytes = standIn(code);
        glyph.size = static_cast<std::uint8_t>(bytes.size());
        bytes.copy(glyph.bytes.data(), bytes.size());
    }
}

void GlyphSet::switchSet(std::string& out, bool& inAlternate) const {
    inAlternate = !inAlternate;
    out += inAlternate ? on_ : off_;
}

void GlyphSet::leaveAlternate(std::string& out, bool& inAlternate) const {
    if (inAlternate) out += off_;
    inAlternate = false;
}

} // namespace vektnc
