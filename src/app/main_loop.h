// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The main loop: each pass keeps the clock current, takes at most one key and the received
// bytes that wait (a ring's worth at most), and shows the quit prompt after Alt-X.

#include <cstdint>

namespace vektnc {

class Context;
class HistoryView;

// Reads the clock into the time of day of the terminal's state.
void ReadTimeOfDay(Context& ctx);

// The work at the top of every pass, shared with remote mode's loop: the screen blanker's idle
// check, the time of day, then the clock field whenever the minute it shows is stale.
void RunPeriodicWork(Context& ctx);

// After a pass that found nothing to do: shows the link's notices, then sleeps until a key, a
// received byte or the next minute; shared with remote mode's loop.
void WaitForWork(Context& ctx);

// Runs until the quit prompt is answered "Y".
void RunTerminal(Context& ctx);

// One pass; returns false when the quit prompt has been answered "Y". A key goes to the
// history's view first (PgUp and F3 open it; while it is open it takes its own keys, and any
// other closes it and then acts as usual). `idle` tells whether the pass found neither a key
// nor a received byte.
bool RunTerminalPass(Context& ctx, HistoryView& history, bool& idle);

// "Quit to Dos? [Y/N]"; true for "Y".
bool QuitPrompt(Context& ctx);

} // namespace vektnc
