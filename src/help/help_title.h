// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <string_view>

namespace vektnc {

class Context;

// The author's by-line of the title box and the version notice, after the version text.
inline constexpr std::string_view TitleByLine = " written by KORVAN 1997";

// Alt-H / F1: the command keys in a pop-up, until Esc.
void ShowHelp(Context& ctx);
// The title box of the start-up, with the call sign keyed in Morse unless quiet.
void ShowTitle(Context& ctx);

} // namespace vektnc
