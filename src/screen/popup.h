#pragma once
// Pop-up windows over a saved copy of the screen. One save slot serves them all: pop-ups do not
// nest.

#include "platform/cell.h"

#include <cstdint>
#include <memory>

class Context;

// The first 25 rows, the cursor within the window that was active, and the text attribute.
struct SavedScreen {
    std::unique_ptr<Cell[]> cells;
    int cursorX = 1, cursorY = 1;
    std::uint8_t attr = 0x07;
};

constexpr int PopupFrameAttr = 15;

void SaveScreen(Context& ctx);
// Saves the screen, draws the frame of style 1-5 with attribute `attr` and makes its interior
// the active window, cursor hidden at its top-left, text attribute 15.
void OpenPopup(Context& ctx, int left, int top, int right, int bottom, std::uint8_t attr,
               int style);
// Restores the saved screen, the terminal window, the attribute and the cursor.
void ClosePopup(Context& ctx);
// The callbook lookups' close: the terminal window is rows 5-25 whatever the display mode.
void CloseCallbookPopup(Context& ctx);
