// SPDX-License-Identifier: GPL-2.0-or-later
#include "terminal_output.h"

#include "fuzz_check.h"
#include "platform/terminal/cp437.h"

#include <bitset>

namespace vektnc::fuzz {

namespace {
// Every glyph of the code page lies in the Basic Multilingual Plane.
bool isCp437Glyph(char32_t codePoint) {
    // Built on the first call, with one bit for each code point below 0x10000.
    static const std::bitset<0x10000> glyphs = [] {
        std::bitset<0x10000> set;
        for (const char32_t glyph : Cp437::Glyphs) set.set(glyph);
        return set;
    }();
    // The size test must come first: bitset::test throws for a code point of 0x10000 or more.
    return codePoint < glyphs.size() && glyphs.test(codePoint);
}

// The length of the UTF-8 character its lead byte begins; 0 for a byte that begins none.
std::size_t utf8Length(unsigned char lead) {
    // 0xC0 and 0xC1 could only begin overlong forms, and leads above 0xF4 only values past
    // 0x10FFFF, so none of them begins a character.
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

// Expects the two to four bytes that utf8Length announced. For E2 96 88 the lead gives 2, the next
// byte makes it 0x96 and the last 0x2588.
std::optional<char32_t> decodeUtf8(std::string_view b) {
    char32_t cp = static_cast<unsigned char>(b[0]) & (b.size() == 2   ? 0x1F
                                                      : b.size() == 3 ? 0x0F
                                                                      : 0x07);
    for (std::size_t i = 1; i < b.size(); ++i) {
        const auto c = static_cast<unsigned char>(b[i]);
        if ((c & 0xC0) != 0x80) return std::nullopt;
        cp = (cp << 6) | (c & 0x3F);
    }
    // A value below the least for its length is an overlong form: E0 80 80 decodes to 0, under
    // 0x800. Surrogates are refused too.
    const char32_t least = b.size() == 2 ? 0x80 : b.size() == 3 ? 0x800 : 0x10000;
    if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
    return cp;
}
} // namespace

// Keeps the first fault only, with up to 24 bytes of what stood there. Always returns false, so
// that callers can return its result directly.
bool TerminalOutput::refuse(std::string why, std::string_view at) {
    if (fault_.empty()) fault_ = std::move(why) + " at \"" + Escaped(at.substr(0, 24)) + "\"";
    return false;
}

// A fault is final: later calls read nothing. What came before the faulty byte has already changed
// the cells and the cursor. No partial sequence is carried over to the next call.
bool TerminalOutput::feed(std::string_view bytes) {
    if (!fault_.empty()) return false;
    std::size_t i = 0;
    while (i < bytes.size()) {
        const std::string_view rest = bytes.substr(i);
        const auto b = static_cast<unsigned char>(rest[0]);
        // The terminal's own cursor sequences, as its description gives them.
        const auto begins = [&](const std::string& sequence) {
            // An empty sequence, from a terminal that lacks it, must not match: it would match
            // everywhere and advance by nothing, so the loop would never end.
            return !sequence.empty() && rest[0] == sequence[0] && rest.starts_with(sequence);
        };
        // Tried before the general escape branch, which would refuse forms that are not CSI or
        // that it does not know.
        if (begins(caps_.cursorShown)) {
            cursorOn_ = true;
            i += caps_.cursorShown.size();
        } else if (begins(caps_.cursorHidden)) {
            cursorOn_ = false;
            i += caps_.cursorHidden.size();
        } else if (b == 0x1b) {
            if (rest.size() < 2 || rest[1] != '[') return refuse("an escape other than CSI", rest);
            std::size_t end = 2;
            while (end < rest.size() && rest[end] >= 0x20 && rest[end] <= 0x3F) ++end;
            // The final byte must be there and lie in 0x40 to 0x7E. Its index is at most 18, so a
            // sequence has at most 19 bytes.
            if (end == rest.size() || rest[end] < 0x40 || rest[end] > 0x7E || end > 18) {
                return refuse("a sequence broken off", rest);
            }
            if (!control(rest.substr(0, end + 1))) return false;
            i += end + 1;
        } else if (b == 0x07) {
            ++bells_;
            ++i;
        } else if (b < 0x20 || b == 0x7F) {
            return refuse("the control byte " + std::to_string(b), rest);
        } else if (b < 0x80) {
            if (!glyph(b)) return false;
            ++i;
        } else {
            const std::size_t length = utf8Length(b);
            // The length is checked before decoding, so a character split between two writes is a
            // fault.
            if (length == 0 || rest.size() < length)
                return refuse("bytes that are not UTF-8", rest);
            const std::optional<char32_t> cp = decodeUtf8(rest.substr(0, length));
            if (!cp) return refuse("bytes that are not UTF-8", rest);
            if (!glyph(*cp)) return false;
            i += length;
        }
        if (!fault_.empty()) return false;
    }
    return true;
}

bool TerminalOutput::glyph(char32_t codePoint) {
    const auto refuseGlyph = [&](const char* why) {
        std::string text;
        Cp437::AppendUtf8(text, codePoint);
        return refuse(why, text);
    };
    // Tested before the code page, so that a C1 control is reported as such.
    if (codePoint >= 0x80 && codePoint <= 0x9F) return refuseGlyph("a C1 control");
    if (!isCp437Glyph(codePoint)) return refuseGlyph("no glyph of code page 437");
    if (!column_) return refuseGlyph("a character written where the cursor is not known");
    if (!rendition_) return refuseGlyph("a character written in an unknown rendition");
    // Both optionals hold a value here. Nothing can be written until a cursor position and a reset
    // have been received.
    cells_[index(*column_, row_)] = {codePoint, *rendition_};
    if (*column_ < ScreenColumns) {
        ++*column_;
    } else {
        // After the last column the cursor is unknown, neither wrapped nor kept there, so the next
        // character is a fault unless a cursor position comes first.
        column_.reset();
    }
    return true;
}

bool TerminalOutput::control(std::string_view s) {
    const char final = s.back();
    // Drops the ESC, the bracket and the final byte: a position sent as ESC [ 12;5H leaves "12;5".
    const std::string_view params = s.substr(2, s.size() - 3);
    if (params == "?25" && (final == 'h' || final == 'l')) {
        cursorOn_ = final == 'h';
        return true;
    }
    if (final == 'J') {
        if (params != "2") return refuse("an erase other than the whole display", s);
        // The blanks take the current rendition, or the default while none is known. The cursor
        // stays where it was.
        const Rendition blank = rendition_.value_or(Rendition{});
        cells_.fill({U' ', blank});
        return true;
    }
    // The numbers of the parameters, each at most four digits.
    std::array<int, 8> values{};
    std::size_t count = 0;
    std::size_t digits = 0;
    for (const char c : params) {
        if (c == ';') {
            // The count is of separators so far, so an eighth one, which would begin a ninth
            // number, is refused before it can index past the array.
            if (++count >= values.size()) return refuse("too many parameters", s);
            digits = 0;
        } else if (c >= '0' && c <= '9' && ++digits <= 4) {
            // Four digits keep a value at 9999 or less, so it cannot overflow. An empty parameter
            // stays 0.
            values[count] = values[count] * 10 + (c - '0');
        } else {
            return refuse("a parameter that is not a number", s);
        }
    }
    // Turns separators into numbers. Empty parameters count as one 0, which makes a bare 'm' a
    // reset.
    ++count;
    if (final == 'H') {
        const int row = params.empty() ? 1 : values[0];
        const int column = params.empty() ? 1 : values[1];
        if (!params.empty() && count != 2)
            return refuse("a cursor position without two numbers", s);
        // Also refuses a number left out: ";5" gives row 0.
        if (row < 1 || row > StoredRows || column < 1 || column > ScreenColumns) {
            return refuse("a cursor position off the screen", s);
        }
        row_ = row;
        column_ = column;
        return true;
    }
    if (final != 'm') return refuse("a sequence the console does not send", s);
    // Works on a copy that is stored after each accepted number, so "0;1" is allowed from the
    // unknown state: the 0 makes the rendition known before the 1 changes it. "1;0" is refused
    // there.
    Rendition r = rendition_.value_or(Rendition{});
    for (std::size_t i = 0; i < count; ++i) {
        const int v = values[i];
        if (v == 0) {
            r = Rendition{};
        } else if (v == 1 || v == 22) {
            r.bold = v == 1;
        } else if (v == 5 || v == 25) {
            r.blink = v == 5;
        } else if (v == 7 || v == 27) {
            r.reverse = v == 7;
        } else if ((v >= 30 && v <= 37) || (v >= 90 && v <= 97) || v == 39) {
            // Colours are kept as their SGR numbers, with 39 and 49 for the defaults. The range
            // from 90 is accepted for the foreground only.
            r.foreground = v;
        } else if ((v >= 40 && v <= 47) || v == 49) {
            r.background = v;
        } else {
            return refuse("the rendition " + std::to_string(v), s);
        }
        // Only a reset makes a rendition known.
        if (!rendition_ && v != 0) return refuse("a rendition changed before it is known", s);
        rendition_ = r;
    }
    return true;
}

// Compares row by row and stops at the first difference. Each attribute is translated with this
// terminal's own capabilities, so the expected rendition is the one it can show.
std::string TerminalOutput::differenceFrom(const ScreenPicture& picture) const {
    for (int row = 1; row <= picture.rows; ++row) {
        for (int column = 1; column <= ScreenColumns; ++column) {
            const Cell& cell = picture.cells[index(column, row)];
            const Shown& shown = at(column, row);
            if (shown.glyph != Cp437::ToUnicode(cell.ch) ||
                !(shown.rendition == RenditionOf(cell.attr, caps_.rendition))) {
                return "column " + std::to_string(column) + " row " + std::to_string(row) +
                       ": shows U+" + std::to_string(shown.glyph) + ", the screen holds code " +
                       std::to_string(cell.ch) + " in attribute " + std::to_string(cell.attr);
            }
        }
    }
    // A terminal without the sequences keeps its cursor as it is.
    if (cursorOn_ && picture.cursorVisible != *cursorOn_) return "the cursor's visibility";
    // The position matters only while the picture shows a cursor. An unknown column differs from
    // every number and is reported as column 0.
    if (picture.cursorVisible && (column_ != picture.cursorColumn || row_ != picture.cursorRow)) {
        return "the cursor stands at column " + std::to_string(column_.value_or(0)) + " row " +
               std::to_string(row_) + ", the screen's at " + std::to_string(picture.cursorColumn) +
               " row " + std::to_string(picture.cursorRow);
    }
    return {};
}

} // namespace vektnc::fuzz
