// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The fixed windows of the screen, colours, the cursor shape and the shared text routines.

#include "screen/screen.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

namespace vektnc {

// Columns 1-80, rows 1-5.
void SelectStatusWindow(Screen& screen);
// The terminal window of the rows shown: rows 5-25, or 5-50 in the 50-line mode.
void RestoreTerminalWindow(Screen& screen);
void SetColours(Screen& screen, PcColour foreground, PcColour background);
void ShowCursor(Screen& screen);
void HideCursor(Screen& screen);

std::string TwoDigits(unsigned number);

// A piece of text in its own foreground colour.
struct ColouredText {
    PcColour colour;
    std::string_view text;
};
// The pieces one after the other, each in its colour; the last colour stays set.
void WriteColoured(Screen& screen, std::initializer_list<ColouredText> pieces);

// "[" key "]" label, the pieces `besides` (none by default), then the end of the line.
void WriteKeyLabel(Screen& screen, std::string_view key, std::string_view label,
                   std::initializer_list<ColouredText> besides = {});
// "[Y/N" and `close`: brackets and slash in yellow, the letters in white.
void WriteYesNoChoice(Screen& screen, std::string_view close);
void WriteCentredLine(Screen& screen, std::string_view text, PcColour foreground,
                      PcColour background);
void WriteCentred(Screen& screen, std::string_view text, PcColour foreground, PcColour background);

// A status field write: remembers the cursor, selects the status window, places the cursor at
// the field, runs `draw`, returns to the terminal window and puts the cursor back.
void WriteStatusField(Screen& screen, int column, int row, const std::function<void()>& draw);

} // namespace vektnc
