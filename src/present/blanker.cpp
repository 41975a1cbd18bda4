#include "present/blanker.h"

#include "present/blanker_internal.h"
#include "screen/popup.h"
#include "screen/status_area.h"
#include "screen/windows.h"
#include "state/context.h"

namespace vektnc {

namespace {
constexpr int FadeSteps = 64;
constexpr int FramesPerSecond = 70;

// Minutes since the last key by the minute of the hour, counted on across the full hour: a
// key at 58 and the clock at 3 are 5 minutes.
int idleMinutes(int lastKeyMinute, int minute) {
    return ((minute - lastKeyMinute) % 60 + 60) % 60;
}
} // namespace

void IdleCheck(Context& ctx) {
    // The minute of the hour counts up to 59 minutes; a delay of 0, a negative one or one of an
    // hour or more leaves only Ctrl-S to blank the screen.
    const int delay = ctx.config.BlankerMinutes;
    if (delay < 1 || delay > 59) return;
    // At least, rather than exactly, the delay: a pass that comes late (after a feature that
    // ran for minutes without a key) still blanks. The minute is the clock's own, not the one
    // the pass before read: a key read meanwhile (every key read counts) is never later than
    // it. BlankScreen restarts the count, so the blanker never starts again at once after the
    // key that ended it.
    if (idleMinutes(ctx.state.lastKeyMinute, ctx.now().minute) >= delay) BlankScreen(ctx);
}

void BlankScreen(Context& ctx) {
    Screen& screen = ctx.screen;
    const int x = screen.whereX();
    const int y = screen.whereY();
    SaveScreen(screen);
    std::minstd_rand random = ClockSeededRandom(ctx);
    if (DrawNumber(random, 1, 9) <= 5) {
        BounceAnimation(ctx, BlankerText, ctx.state.displayMode);
    } else {
        TypewriterAnimation(ctx, BlankerText, ctx.state.displayMode);
    }
    RestoreTerminalWindow(screen);
    ClosePopup(screen);
    const TimeOfDay now = ctx.now();
    ShowDate(screen, ctx.today());
    ShowClock(screen, now);
    screen.gotoXY(x, y);
    ctx.state.lastKeyMinute = static_cast<std::int16_t>(now.minute);
}

void FadeOutPalette(Context& ctx) {
    // One step a frame of the VGA's 70 a second: each step is shown, then waits for the next.
    for (int step = 1; step <= FadeSteps; ++step) {
        ctx.screen.setPaletteFade(step);
        ctx.delay(static_cast<unsigned>(step * 1000 / FramesPerSecond -
                                        (step - 1) * 1000 / FramesPerSecond));
    }
}

void ResetTextMode(Context& ctx) {
    SetTextMode(ctx.screen, 25);
}

} // namespace vektnc
