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

} // namespace vektnc
