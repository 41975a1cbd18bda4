// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/terminal/shell_picture.h"

#include <algorithm>

namespace vektnc {

namespace {
// Nothing shows: a blank glyph on the black background.
bool blank(const Cell& cell) {
    // The foreground is ignored because these glyphs show none of it, and the mask 0x70 leaves out
    // the blink bit.
    return (cell.ch == ' ' || cell.ch == 0 || cell.ch == 255) && (cell.attr & 0x70) == 0;
}

int contentWidth(const Cell* row) {
    int width = ScreenColumns;
    while (width > 0 && blank(row[width - 1])) --width;
    return width;
}
} // namespace

std::string ShellPictureText(const ScreenPicture& picture, const TerminalCaps& caps) {
    const int rows = std::clamp(picture.rows, 0, StoredRows);
    // Only blank rows at the end are dropped; one between filled rows still yields its newline. A
    // picture with nothing on it gives an empty string.
    int last = rows;
    while (last > 0 && contentWidth(picture.cells + (last - 1) * ScreenColumns) == 0) --last;
    std::string out;
    bool alternate = false;
    for (int row = 0; row < last; ++row) {
        const Cell* cells = picture.cells + row * ScreenColumns;
        const Rendition plain;
        // Each row can start from the default rendition because the row before was reset to it, so
        // light grey on black needs no sequence.
        Rendition current = plain;
        for (int column = 0, width = contentWidth(cells); column < width; ++column) {
            const Rendition r = RenditionOf(cells[column].attr, caps.rendition, true);
            AppendRendition(out, current, r);
            current = r;
            caps.glyphs.append(out, alternate, cells[column].ch);
        }
        // The line drawing set is left before the newline, so it cannot carry over into later
        // text.
        caps.glyphs.leaveAlternate(out, alternate);
        if (current != plain) out += "\x1b[0m";
        out += '\n';
    }
    return out;
}

} // namespace vektnc
