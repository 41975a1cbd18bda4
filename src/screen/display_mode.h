// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The 25- and 50-line screen modes.

#include "screen/screen.h"

namespace vektnc {

enum class DisplayMode { CGA, VGA }; // 25 or 50 rows

// Sets 80-column colour text mode of 25 or 50 rows: the screen is cleared, the whole screen is
// the window, the attribute is light grey on black and the palette is the standard one.
void SetTextMode(Screen& screen, int rows);
// Alt-Z: between 25 ("CGA") and 50 ("VGA") rows.
void ToggleDisplayMode(Screen& screen, DisplayMode& mode);

} // namespace vektnc
