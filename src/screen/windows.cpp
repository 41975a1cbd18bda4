// SPDX-License-Identifier: GPL-2.0-or-later
#include "screen/windows.h"

namespace vektnc {

// Row 5 is also the terminal window's first row; the status area draws only in rows 1-4 and needs
// the fifth for its last line end.
void SelectStatusWindow(Screen& screen) {
    screen.setWindow(1, 1, ScreenColumns, 5);
}

// The bottom row is asked for at each call, so the window follows a change between 25 and 50
// lines.
void RestoreTerminalWindow(Screen& screen) {
    screen.setWindow(1, TerminalWindowTop, ScreenColumns, screen.rowsShown());
}

void SetColours(Screen& screen, PcColour foreground, PcColour background) {
    screen.textColor(foreground);
    screen.textBackground(background);
}

void ShowCursor(Screen& screen) {
    screen.setCursorVisible(true);
}

void HideCursor(Screen& screen) {
    screen.setCursorVisible(false);
}

// Pads a single digit only: 7 gives "07", 0 gives "00", and 123 stays "123".
std::string TwoDigits(unsigned number) {
    std::string digits = std::to_string(number);
    return digits.size() == 1 ? "0" + digits : digits;
}

void WriteColoured(Screen& screen, std::initializer_list<ColouredText> pieces) {
    for (const ColouredText& piece : pieces) {
        screen.textColor(piece.colour);
        screen.write(piece.text);
    }
}

void WriteKeyLabel(Screen& screen, std::string_view key, std::string_view label,
                   std::initializer_list<ColouredText> besides) {
    WriteColoured(screen, {{PcColour::Magenta, "["},
                           {PcColour::White, key},
                           {PcColour::Magenta, "]"},
                           {PcColour::LightBlue, label}});
    if (besides.size() > 0) WriteColoured(screen, besides);
    screen.writeLn();
}

void WriteYesNoChoice(Screen& screen, std::string_view close) {
    WriteColoured(screen, {{PcColour::Yellow, "["},
                           {PcColour::White, "Y"},
                           {PcColour::Yellow, "/"},
                           {PcColour::White, "N"},
                           {PcColour::Yellow, close}});
}

namespace {
void writeCentredText(Screen& screen, std::string_view text, PcColour foreground,
                      PcColour background, bool endLine) {
    const std::uint8_t remembered = screen.textAttr();
    const std::size_t n = text.size();
    // The upper bound keeps the unsigned 38 - n / 2 from wrapping: 77 characters give no spaces,
    // 78 would give a huge count. Text that is empty or too long is not written at all.
    if (n >= 1 && n <= 77) {
        // The indent is written before the colours change, so the given background covers the text
        // alone. From column 1, a text of 21 characters gets 28 spaces and fills columns 29-49.
        screen.write(std::string(38 - n / 2, ' '));
        SetColours(screen, foreground, background);
        screen.write(text);
        if (endLine) screen.writeLn();
    }
    // The caller's attribute comes back before clrEol, so the line the cursor is now on is cleared
    // in the caller's colours and not in the text's.
    screen.setTextAttr(remembered);
    if (endLine) screen.clrEol();
}
} // namespace

void WriteCentredLine(Screen& screen, std::string_view text, PcColour foreground,
                      PcColour background) {
    writeCentredText(screen, text, foreground, background, true);
}

void WriteCentred(Screen& screen, std::string_view text, PcColour foreground, PcColour background) {
    writeCentredText(screen, text, foreground, background, false);
}

// The position is read before the window changes and set after the terminal window is back, as it
// counts from the window's corner; the terminal window must therefore be the current one on entry.
// Colours set by `draw` stay set.
void WriteStatusField(Screen& screen, int column, int row, const std::function<void()>& draw) {
    const int x = screen.whereX();
    const int y = screen.whereY();
    SelectStatusWindow(screen);
    screen.gotoXY(column, row);
    draw();
    RestoreTerminalWindow(screen);
    screen.gotoXY(x, y);
}

} // namespace vektnc
