// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The macro keys: ten texts of VEKTNC.MAC, read again before every use so that an edit made
// while the terminal runs takes effect at the next key press.

namespace vektnc {

class Context;

inline constexpr const char* MacroFileName = "VEKTNC.MAC";

// Fills ctx.macros from the file: line n is macro n, cut to 80 characters; lines after the
// tenth are ignored. A missing file leaves all ten empty.
void LoadMacros(Context& ctx);
// Alt-Fn (n = 1 to 10): macro n shown in the typed colour and sent as the text, CR LF, CR. It is
// not part of the typed line and is not recorded.
void SendMacro(Context& ctx, int n);
// Alt-minus: the ten macros with their keys in a pop-up until Enter or Esc.
void ShowMacroKeys(Context& ctx);

} // namespace vektnc
