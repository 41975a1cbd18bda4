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

// Alt-C.
void clearTerminalWindow(Context& ctx);
// Ctrl-R: the status area drawn again, and the real terminal painted whole.
void redrawScreen(Context& ctx);
// F10.
void runRemoteMode(Context& ctx);

} // namespace vektnc
