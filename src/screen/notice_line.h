// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "screen/screen.h"

#include <string_view>

namespace vektnc {

// A notice for the operator in the terminal window, on a line of its own and in `colour`; the
// text colour in force is kept. A text longer than a row goes on over the next rows, broken
// between words; nothing of it is cut.
void WriteNoticeLine(Screen& screen, std::string_view text, PcColour colour);

} // namespace vektnc
