// SPDX-License-Identifier: GPL-2.0-or-later
#include "blanker/blanker.h"

#include "blanker/blanker_internal.h"
#include "screen/status_area.h"
#include "screen/windows.h"
#include "state/context.h"

#include <memory>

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
    // While blanked, the display moves on, and a waiting key ends it before the loop takes it.
    if (ctx.curtainUp()) {
        ctx.moveCurtainOn();
        return;
    }
    // The minute of the hour counts up to 59 minutes; a delay of 0, a negative one or one of an
    // hour or more leaves only Ctrl-S to blank the screen.
    const int delay = ctx.config.BlankerMinutes;
    if (delay < 1 || delay > 59) return;
    // At least, rather than exactly, the delay: a pass that comes late (after a feature that
    // ran for minutes without a key) still blanks. The minute is the clock's own, not the one
    // the pass before read: a key read meanwhile (every key read counts) is never later than
    // it. Taking the blanker down restarts the count, so it never starts again at once after the
    // key that ended it.
    if (idleMinutes(ctx.state.keyActivity.lastKeyMinute, ctx.now().minute) >= delay)
        BlankScreen(ctx);
}

namespace {
// The blanker as a curtain over the cell screen: its display moves on while the loops go on
// receiving, and a key ends it.
class BlankerCurtain : public Curtain {
public:
    explicit BlankerCurtain(Context& ctx) : dueMs_(ctx.platform.clock.monotonicMs()) {
        canvas_.setRowsShown(ctx.screen.rowsShown());
        canvas_.setTextAttr(ctx.screen.textAttr());
        std::minstd_rand random = ClockSeededRandom(ctx);
        if (DrawNumber(random, 1, 9) <= 5) {
            display_ = std::make_unique<BounceAnimation>(BlankerText, ctx.state.displayMode);
        } else {
            display_ = std::make_unique<TypewriterAnimation>(ClockSeededRandom(ctx), BlankerText,
                                                             ctx.state.displayMode);
        }
    }

    bool moveOn(Context& ctx) override {
        const std::int64_t now = ctx.platform.clock.monotonicMs();
        while (now >= dueMs_) {
            if (display_->looksForKey() && ctx.keyWaiting()) return false;
            dueMs_ = now + display_->step(canvas_);
        }
        return true;
    }
    Screen& shown() override { return canvas_; }
    std::int64_t nextChangeMs() const override { return dueMs_; }

    // The date and the clock written again (the context starts the idle count afresh); the
    // screen's window, cursor and attribute stay as the program has them.
    void lowered(Context& ctx) override {
        Screen& screen = ctx.screen;
        const TextWindow window = screen.window();
        const int x = screen.whereX();
        const int y = screen.whereY();
        const std::uint8_t attr = screen.textAttr();
        const bool cursorVisible = screen.cursorVisible();
        const TimeOfDay now = ctx.now();
        ShowDate(screen, ctx.today());
        ShowClock(screen, now);
        screen.setWindow(window.left, window.top, window.right, window.bottom);
        screen.gotoXY(x, y);
        screen.setTextAttr(attr);
        screen.setCursorVisible(cursorVisible);
    }

private:
    Screen canvas_;
    std::unique_ptr<BlankerDisplay> display_;
    std::int64_t dueMs_;
};
} // namespace

void BlankScreen(Context& ctx) {
    if (!ctx.curtainUp()) ctx.raiseCurtain(std::make_unique<BlankerCurtain>(ctx));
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
