#include "screen/popup.h"

#include "screen/windows.h"

#include <algorithm>
#include <array>

namespace vektnc {

namespace {
struct FrameChars {
    std::uint8_t topLeft, topRight, bottomLeft, bottomRight, horizontal, vertical;
};

constexpr std::array<FrameChars, 5> FrameStyles{{
    {218, 191, 192, 217, 196, 179},
    {214, 183, 211, 189, 196, 186},
    {213, 184, 212, 190, 205, 179},
    {201, 187, 200, 188, 205, 186},
    {'+', '+', '+', '+', '-', '|'},
}};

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
    const FrameChars& frame = FrameStyles[std::clamp(style, 1, 5) - 1];
    screen.poke(left, top, frame.topLeft, attr);
    screen.poke(right, top, frame.topRight, attr);
    screen.poke(left, bottom, frame.bottomLeft, attr);
    screen.poke(right, bottom, frame.bottomRight, attr);
    for (int column = left + 1; column < right; ++column) {
        screen.poke(column, top, frame.horizontal, attr);
        screen.poke(column, bottom, frame.horizontal, attr);
    }
    for (int row = top + 1; row < bottom; ++row) {
        screen.poke(left, row, frame.vertical, attr);
        screen.poke(right, row, frame.vertical, attr);
    }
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
