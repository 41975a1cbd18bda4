#pragma once

namespace vektnc {

// Columns 75-80 of status row 2 are shared: the print mark «P» (or the string alert's «S») at
// 75-77, and the count of received lines from column 76, over the mark's last two characters.

class Context;

// Draws the whole shared field from the state: the mark that is on, then the count when one is
// shown; columns no longer in use are blank.
void ShowRecorderMarks(Context& ctx);
// The count alone, at column 76 in yellow.
void ShowTransmissionCount(Context& ctx);

} // namespace vektnc
