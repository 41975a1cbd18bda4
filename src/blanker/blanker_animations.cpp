// SPDX-License-Identifier: GPL-2.0-or-later
#include "blanker/blanker_internal.h"
#include "platform/terminal/keys.h"
#include "screen/windows.h"
#include "state/context.h"

namespace vektnc {

namespace {
constexpr unsigned BounceFrameMs = 300;
constexpr unsigned TypewriterPlaceMs = 1000;
constexpr unsigned TypewriterKeyMs = 100;

// The whole screen of the display mode as the window, cleared, the cursor hidden.
void takeWholeScreen(Screen& screen, DisplayMode mode) {
    HideCursor(screen);
    screen.setWindow(1, 1, ScreenColumns, mode == DisplayMode::VGA ? 50 : 25);
    screen.clrScr();
}

int textLength(std::string_view text) {
    return static_cast<int>(text.size());
}
} // namespace

// Counts the hundredths of a second since midnight: 01:00:02.50 gives 360,250. Two calls within
// the same hundredth start the same sequence.
std::minstd_rand ClockSeededRandom(Context& ctx) {
    const TimeOfDay now = ctx.now();
    const unsigned seed =
        ((now.hour * 60u + now.minute) * 60u + now.second) * 100u + now.hundredths;
    return std::minstd_rand(seed);
}

// Both ends can come up: for 1 to 9 the remainder is 0 to 8. `high` must not be below `low`.
int DrawNumber(std::minstd_rand& random, int low, int high) {
    return low + static_cast<int>(random() % static_cast<unsigned>(high - low + 1));
}

unsigned BounceAnimation::step(Screen& screen) {
    if (!started_) {
        takeWholeScreen(screen, mode_);
        started_ = true;
    } else {
        screen.clrScr();
        x_ += dx_;
        y_ += dy_;
        // Testing for equality is enough because x_ moves one column a step. On 80 columns the 26
        // characters of BlankerText turn at x_ = 54, leaving the last column empty.
        if (x_ + textLength(text_) == ScreenColumns) {
            dx_ = -1;
        } else if (x_ == 1) {
            dx_ = 1;
        }
        // With 50 rows the text reaches the last row, where ending its line scrolls the window.
        const int turnRow = mode_ == DisplayMode::VGA ? 50 : 24;
        if (y_ == turnRow) {
            dy_ = -1;
        } else if (y_ == 1) {
            dy_ = 1;
        }
    }
    screen.gotoXY(x_, y_);
    screen.writeLn(text_);
    return BounceFrameMs;
}

unsigned TypewriterAnimation::step(Screen& screen) {
    switch (phase_) {
    case Phase::Start: takeWholeScreen(screen, mode_); [[fallthrough]];
    case Phase::Place: {
        const int lastRow = mode_ == DisplayMode::VGA ? 49 : 24;
        int x = 0, y = 0;
        // Draws again until the text ends before the last column: 26 characters on 80 columns need
        // x at 54 or less. The text must not exceed 79 characters, or no x fits.
        do {
            x = DrawNumber(random_, 1, ScreenColumns - 1);
            y = DrawNumber(random_, 1, lastRow);
        } while (x + textLength(text_) > ScreenColumns);
        screen.gotoXY(x, y);
        phase_ = Phase::Type;
        done_ = 0;
        return TypewriterPlaceMs;
    }
    case Phase::Type:
        screen.write(static_cast<std::uint8_t>(text_[done_]));
        if (++done_ < text_.size()) return TypewriterKeyMs;
        phase_ = Phase::Erase;
        done_ = 0;
        // The last character's wait, then the wait before the first is erased.
        return 2 * TypewriterKeyMs;
    case Phase::Erase:
        // The cursor stands just past the text still shown: step back, blank that character, then
        // step back again for the next one.
        screen.write(Key::Backspace);
        screen.write(' ');
        screen.write(Key::Backspace);
        if (++done_ < text_.size()) return TypewriterKeyMs;
        phase_ = Phase::Place;
        // No wait: the curtain's loop comes straight back and, with the phase now Place, looks for
        // a key before a new place is drawn.
        return 0;
    }
    return 0;
}

} // namespace vektnc
