/*
 * Turns a PC text attribute byte into terminal colours and writes the escape sequence that takes
 * the terminal from one such state to another. renditionOf() decodes the byte for the given colour
 * style; appendRendition() compares two results field by field.
 */
#include "platform/rendition.h"

#include <array>
#include <string_view>

namespace vektnc {

namespace {
// PC colour numbers (blue is 1, red is 4) in the terminal's order (red is 1, blue is 4).
constexpr std::array<int, 8> AnsiOrder = {0, 4, 2, 6, 1, 5, 3, 7};

void parameter(std::string& out, bool& first, int value) {
    out += first ? "\x1b[" : ";";
    first = false;
    out += std::to_string(value);
}
} // namespace

ColourStyle colourStyleForTerm(const char* term) {
    return term && std::string_view(term).starts_with("linux") ? ColourStyle::BoldForBright
                                                               : ColourStyle::Bright16;
}

Rendition renditionOf(std::uint8_t attribute, ColourStyle style, bool shellColours) {
    // With Bright16, 0x1E has foreground 14 and background 1: 90 + AnsiOrder[6] gives 93, and 40 +
    // AnsiOrder[1] gives 44.
    const int fg = attribute & 0x0F;
    const int bg = (attribute >> 4) & 0x07;
    Rendition r;
    const bool bright = fg >= 8;
    if (!(shellColours && fg == 7)) {
        const int base = AnsiOrder[fg & 7];
        r.foreground = (bright && style == ColourStyle::Bright16 ? 90 : 30) + base;
        r.bold = bright && style == ColourStyle::BoldForBright;
    }
    if (!(shellColours && bg == 0)) r.background = 40 + AnsiOrder[bg];
    r.blink = (attribute & 0x80) != 0;
    return r;
}

void appendRendition(std::string& out, const std::optional<Rendition>& from, const Rendition& to) {
    bool first = true;
    Rendition was;
    if (from) {
        was = *from;
    } else {
        // SGR 0 resets the terminal to what a default Rendition holds, so the comparisons below
        // start from a known state.
        parameter(out, first, 0);
    }
    if (was.bold != to.bold) parameter(out, first, to.bold ? 1 : 22);
    if (was.blink != to.blink) parameter(out, first, to.blink ? 5 : 25);
    if (was.foreground != to.foreground) parameter(out, first, to.foreground);
    if (was.background != to.background) parameter(out, first, to.background);
    // No parameter means no sequence was opened, so there is none to end.
    if (!first) out += 'm';
}

} // namespace vektnc
