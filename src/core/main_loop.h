#pragma once
// The main loop: each pass keeps the clock current, takes at most one key and at most one
// received byte, and shows the quit prompt after Alt-X.

#include <cstdint>

class Context;

// Codes that are never sent to the TNC, echoed or put into the typed line.
bool IsSwallowedChar(std::uint8_t code);

// Runs until the quit prompt is answered "Y".
void RunTerminal(Context& ctx);

// One pass; returns false when the quit prompt has been answered "Y". `idle` tells whether the
// pass found neither a key nor a received byte.
bool RunTerminalPass(Context& ctx, bool& idle);

// "Quit to Dos? [Y/N]"; true for "Y".
bool QuitPrompt(Context& ctx);
