// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Remote mode: the terminal unattended. Connected stations are greeted and may use "/HELP",
// "/INFO", "/VER" and "/PAGE"; typed keys go nowhere, and Esc ends the mode.

#include <functional>
#include <string_view>

namespace vektnc {

class Context;

// What remote mode's loop does as the main loop does it; the main loop lends it.
struct LoopWork {
    // At the top of each pass: the clock field, the blanker's idle check, the time of day.
    std::function<void()> periodic;
    // After a pass that found nothing to do: sleep until there is something.
    std::function<void()> waitForWork;
};

// F10. Returns when the operator presses Esc.
void RemoteMode(Context& ctx, const LoopWork& loop);

} // namespace vektnc
