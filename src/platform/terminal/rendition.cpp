// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/terminal/rendition.h"

#include "platform/terminal/decimal.h"

#include <array>

namespace vektnc {

namespace {
// PC colour numbers (blue is 1, red is 4) in the terminal's order (red is 1, blue is 4).
constexpr std::array<int, 8> AnsiOrder = {0, 4, 2, 6, 1, 5, 3, 7};

void parameter(std::string& out, bool& first, int value) {
    out += first ? "\x1b[" : ";";
    first = false;
    AppendDecimal(out, value);
}
} // namespace

Rendition RenditionOf(std::uint8_t attribute, RenditionStyle style, bool shellColours) {
    const int fg = attribute & 0x0F;
    const int bg = (attribute >> 4) & 0x07;
    Rendition r;
    const bool bright = fg >= 8;
    if (style.colours == ColourStyle::Monochrome) {
        r.bold = bright;
        r.reverse = bg != 0;
    } else {
        if (!(shellColours && fg == 7)) {
            const int base = AnsiOrder[fg & 7];
            r.foreground = (bright && style.colours == ColourStyle::Bright16 ? 90 : 30) + base;
            r.bold = bright && style.colours == ColourStyle::BoldForBright;
        }
        if (!(shellColours && bg == 0)) r.background = 40 + AnsiOrder[bg];
    }
    r.blink = style.blink && (attribute & 0x80) != 0;
    return r;
}

void AppendRendition(std::string& out, const std::optional<Rendition>& from, const Rendition& to) {
    bool first = true;
    Rendition was;
    // A terminal without colours may not know the codes that turn one attribute off (a VT100
    // knows 0, 1, 5 and 7): there everything is reset and set again.
    const bool colourless = to.foreground == 39 && to.background == 49 && from &&
                            from->foreground == 39 && from->background == 49;
    const bool turnsOff = from && ((from->bold && !to.bold) || (from->blink && !to.blink) ||
                                   (from->reverse && !to.reverse));
    if (from && !(colourless && turnsOff)) {
        was = *from;
    } else {
        parameter(out, first, 0);
    }
    if (was.bold != to.bold) parameter(out, first, to.bold ? 1 : 22);
    if (was.blink != to.blink) parameter(out, first, to.blink ? 5 : 25);
    if (was.reverse != to.reverse) parameter(out, first, to.reverse ? 7 : 27);
    if (was.foreground != to.foreground) parameter(out, first, to.foreground);
    if (was.background != to.background) parameter(out, first, to.background);
    if (!first) out += 'm';
}

} // namespace vektnc
