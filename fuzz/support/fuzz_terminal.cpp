#include "fuzz_terminal.h"

#include "fuzz_check.h"
#include "screen/status_area.h"
#include "screen/windows.h"

namespace vektnc::fuzz {

NullConsole FuzzTerminal::nullConsole_;

void ScriptedActivity::waitForActivity(int timeoutMs) {
    const std::int64_t key = keys_.nextKeyTime();
    const std::int64_t received = serial_.nextReceiveTime();
    if (key < 0 && received < 0) throw KeyScriptExhausted();
    std::int64_t wake = clock_.now() + timeoutMs;
    if (key >= 0 && key < wake) wake = key;
    if (received >= 0 && received < wake) wake = received;
    clock_.advanceTo(wake);
}

FuzzTerminal::FuzzTerminal(Console& console)
    : ctx(Platform{console, keys, clock, speaker, activity, serial, probes, programs}) {
    DrawStatusArea(ctx.screen);
    RestoreTerminalWindow(ctx.screen);
    FUZZ_CHECK(ctx.com.ComOpen(1, 2), "COM1 does not open on the fake serial line");
    ctx.com.ComSetParams(1, 9600, 8, 1, 'N');
    serial.clearSent();
}

ScreenState screenState(const Screen& screen) {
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
