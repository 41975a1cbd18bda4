// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The string alert (Alt-W): a text looked for in every received line, with or without its case;
// each time it is found the CQ tune plays.

#include <string_view>

namespace vektnc {

class Context;

// Alt-W: arms the alert with the text asked for in a pop-up, or turns it off.
void ToggleStringAlert(Context& ctx);
// A received line: every position where the alert's text starts plays the tune once; nothing
// while the alert is off.
void RunStringAlert(Context& ctx, std::string_view line);

} // namespace vektnc
