// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Pop-up windows over the screen's one save slot: pop-ups do not nest.

#include "screen/screen.h"

#include <cstdint>

namespace vektnc {

constexpr std::uint8_t PopupFrameAttr = 15;

void SaveScreen(Screen& screen);
// Saves the screen, draws the frame of style 1-5 with attribute `attr` and makes its interior
// the active window, cursor hidden at its top-left, text attribute 15.
void OpenPopup(Screen& screen, int left, int top, int right, int bottom, std::uint8_t attr,
               int style);
// Restores the saved screen, the terminal window, the attribute and the cursor.
void ClosePopup(Screen& screen);
// The callbook lookups' close: the terminal window is rows 5-25 whatever the display mode.
void CloseCallbookPopup(Screen& screen);

} // namespace vektnc
