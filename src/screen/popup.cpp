// SPDX-License-Identifier: GPL-2.0-or-later
#include "screen/popup.h"

#include "screen/frame.h"
#include "screen/windows.h"

#include <algorithm>

namespace vektnc {

namespace {
void closePopupInto(Screen& screen, int terminalBottom) {
    SavedScreen& slot = screen.saveSlot;
    if (slot.held) {
        std::copy(slot.cells.begin(), slot.cells.end(), screen.cells());
        screen.setWrappedRows(slot.wrappedRows);
        slot.held = false;
    }
    screen.setWindow(1, TerminalWindowTop, ScreenColumns, terminalBottom);
    screen.setTextAttr(slot.attr);
    screen.gotoXY(slot.cursorX, slot.cursorY);
    ShowCursor(screen);
}
} // namespace

void SaveScreen(Screen& screen) {
    // A pop-up, or a feature that takes the whole screen, opens over the live screen: the
    // history's view gives way.
    screen.setOverlay(nullptr);
    SavedScreen& slot = screen.saveSlot;
    slot.cursorX = screen.whereX();
    slot.cursorY = screen.whereY();
    slot.attr = screen.textAttr();
    std::copy_n(screen.cells(), slot.cells.size(), slot.cells.begin());
    // The rows below the saved ones are not brought back, nor are their marks.
    slot.wrappedRows =
        screen.wrappedRows() & ((std::uint64_t{1} << slot.cells.size() / ScreenColumns) - 1);
    slot.held = true;
    ShowCursor(screen);
}

void OpenPopup(Screen& screen, int left, int top, int right, int bottom, std::uint8_t attr,
               int style) {
    SaveScreen(screen);
    screen.setWindow(1, 1, ScreenColumns, 24);
    HideCursor(screen);
    DrawFrame(screen, left, top, right, bottom, FrameStyle(style), attr);
    screen.setTextAttr(15);
    const std::string blank(static_cast<std::size_t>(right - left - 1), ' ');
    for (int row = top + 1; row < bottom; ++row) {
        screen.gotoXY(left + 1, row);
        screen.write(blank);
    }
    screen.setWindow(left + 1, top + 1, right - 1, bottom - 1);
}

void ClosePopup(Screen& screen) {
    closePopupInto(screen, screen.rowsShown());
}

void CloseCallbookPopup(Screen& screen) {
    closePopupInto(screen, 25);
}

} // namespace vektnc
