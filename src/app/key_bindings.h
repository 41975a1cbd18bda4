// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// What the command keys of the main loop do.

#include <cstdint>

namespace vektnc {

class Context;

// Runs the action bound to an extended key; any other extended key does nothing.
void RunExtendedKey(Context& ctx, std::uint8_t scan);
// Runs the action of one of the control keys that have one (Ctrl-K, -P, -T, -S, -R, and Ctrl-L,
// which paints the real terminal whole again).
void RunControlKey(Context& ctx, std::uint8_t code);
// A key typed while the terminal cannot show the picture (Context::keyWhileHidden): Alt-Z
// switches the 50-line mode back to 25 lines, Alt-X ends the program in order; true for those,
// false for any other key, which is dropped.
bool RunKeyWhileHidden(Context& ctx, std::uint8_t scan);

} // namespace vektnc
