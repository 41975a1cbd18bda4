// SPDX-License-Identifier: GPL-2.0-or-later
#include "screen/display_mode.h"

#include "screen/popup.h"
#include "screen/windows.h"

#include <algorithm>

namespace vektnc {

// Switches between 25 and 50 rows by carrying the screen through the pop-up save slot. The toggle
// saves, sets the mode, which clears all the stored rows, then closes the pop-up to copy the first
// 25 rows back.
void SetTextMode(Screen& screen, int rows) {
    std::fill_n(screen.cells(), ScreenColumns * StoredRows, Cell{});
    screen.setRowsShown(rows);
    screen.setTextAttr(0x07);
    screen.setWindow(1, 1, ScreenColumns, rows);
    screen.setPaletteFade(0);
}

void ToggleDisplayMode(Screen& screen, DisplayMode& mode) {
    SaveScreen(screen);
    if (mode == DisplayMode::CGA) {
        mode = DisplayMode::VGA;
        const int x = screen.whereX();
        const int y = screen.whereY();
        SetTextMode(screen, 50);
        // Comes after the mode is set because it sizes the terminal window by the rows now shown,
        // here 5-50.
        ClosePopup(screen);
        RestoreTerminalWindow(screen);
        screen.gotoXY(x, y);
    } else {
        // The terminal window is cleared: what it showed goes into the history first.
        screen.keepTerminalRows();
        mode = DisplayMode::CGA;
        SetTextMode(screen, 25);
        ClosePopup(screen);
        RestoreTerminalWindow(screen);
        screen.clrScr();
    }
}

} // namespace vektnc
