#pragma once

namespace vektnc {

class Context;

// Alt-H / F1: the command keys in a pop-up, until Esc.
void ShowHelp(Context& ctx);
// The title box of the start-up, with the call sign keyed in Morse unless quiet.
void ShowTitle(Context& ctx);

} // namespace vektnc
