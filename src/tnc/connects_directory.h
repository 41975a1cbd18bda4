// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The connects directory: the first ten lines of VEKTNC.DIR, each a target for the TNC's
// connect command, listed in a pop-up and chosen by a digit (0 for the tenth).

namespace vektnc {

class Context;

inline constexpr const char* DirectoryFileName = "VEKTNC.DIR";

// Alt-A. A digit 1-9 connects to that line of the file (an empty target past its end); 0 to
// the line read last, which ctx.state.directoryBuffer keeps from one use to the next. Enter or
// Esc send nothing. A missing file is told in the pop-up for 3 s and nothing is sent.
void ConnectsDirectory(Context& ctx);

} // namespace vektnc
