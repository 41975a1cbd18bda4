// SPDX-License-Identifier: GPL-2.0-or-later
#include "fuzz_terminal.h"

#include "fuzz_check.h"
#include "screen/status_area.h"
#include "screen/windows.h"

#include <algorithm>
#include <cstdint>

namespace vektnc::fuzz {

// Stateless, so one serves every terminal. Being static, it exists before the default constructor
// passes it on.
NullConsole FuzzTerminal::nullConsole_;

void ScriptedActivity::waitForActivity(int timeoutMs, bool keys, int /*watchFd*/) {
    const std::int64_t now = clock_.now();
    // A negative timeout sets no time limit. With the clock at 100 and a timeout of 50, a key at
    // 120 wakes at 120.
    std::int64_t wake = timeoutMs < 0 ? INT64_MAX : now + timeoutMs;
    bool anything = false;
    for (const std::int64_t event :
         {keys ? keys_.nextKeyTime() : -1, serial_.nextReceiveTime(), serial_.holdEndsAt()}) {
        if (event < 0) continue;
        anything = true;
        // An event already due wakes at once, as the clock must not be asked to go back.
        wake = std::min(wake, std::max(event, now));
    }
    // With no event left even a finite timeout throws, so a loop that polls cannot spin on for
    // ever.
    if (!anything || wake == INT64_MAX) throw KeyScriptExhausted();
    clock_.advanceTo(wake);
}

// ctx is declared after the fakes, so they are all constructed when it receives them.
FuzzTerminal::FuzzTerminal(Console& console)
    : ctx(Platform{console, keys, clock, speaker, activity, serial, probes, programs}) {
    DrawStatusArea(ctx.screen);
    RestoreTerminalWindow(ctx.screen);
    FUZZ_CHECK(ctx.com.comOpen(1, 2), "COM1 does not open on the fake serial line");
    ctx.com.comSetParams(1, 9600, 8, 1, 'N');
    serial.clearSent();
}

ScreenState ScreenStateOf(const Screen& screen) {
    // Copies every stored row, so later drawing cannot change the snapshot.
    const Cell* cells = screen.cells();
    const TextWindow& w = screen.window();
    return {std::vector<Cell>(cells, cells + ScreenColumns * StoredRows),
            w.left,
            w.top,
            w.right,
            w.bottom,
            screen.whereX(),
            screen.whereY(),
            screen.textAttr()};
}

} // namespace vektnc::fuzz
