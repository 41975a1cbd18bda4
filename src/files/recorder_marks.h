// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

namespace vektnc {

// Columns 75-80 of status row 2 are shared, and each writer writes only its own columns, so
// that what was written last is what shows: the print log's «P» and the string alert's «S» at
// 75-77 (three blanks when either turns off, whichever mark stood there), and the count of
// received lines from column 76, over a mark's last two characters (blanks from column 76 on
// when the counter turns off).

class Context;

// «letter» at column 75 in light red.
void ShowMark(Context& ctx, char letter);
// Three blanks at column 75.
void EraseMark(Context& ctx);
// The count at column 76 in yellow.
void ShowTransmissionCount(Context& ctx);
// Blanks from column 76 to the end of the row.
void EraseTransmissionCount(Context& ctx);

} // namespace vektnc
