/*
 * Draws the two moving displays of the screen blanker, one bouncing a text off the edges and one
 * typing and erasing it at random places. Each takes the whole screen as its window with the
 * cursor hidden, loops until a key is waiting, and shows the cursor again. Neither reads that key
 * or puts back the earlier window and contents, which is left to the caller. Random places come
 * from a generator seeded by the clock.
 */
#include "platform/terminal/keys.h"
#include "present/blanker_internal.h"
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

std::minstd_rand ClockSeededRandom(Context& ctx) {
    const TimeOfDay now = ctx.now();
    // Hundredths of a second since midnight: 01:02:03.04 gives 372304. The largest value, 8639999,
    // fits easily.
    const unsigned seed =
        ((now.hour * 60u + now.minute) * 60u + now.second) * 100u + now.hundredths;
    return std::minstd_rand(seed);
}

int DrawNumber(std::minstd_rand& random, int low, int high) {
    // For 1 to 9 the remainder is 0 to 8, and adding 1 gives 1 to 9. `high` must not be below
    // `low`: one below would divide by zero.
    return low + static_cast<int>(random() % static_cast<unsigned>(high - low + 1));
}

void BounceAnimation(Context& ctx, std::string_view text, DisplayMode mode) {
    Screen& screen = ctx.screen;
    takeWholeScreen(screen, mode);
    // With 50 rows the text reaches the last row, where ending its line scrolls the window.
    const int turnRow = mode == DisplayMode::VGA ? 50 : 24;
    int x = 1, y = 1, dx = 1, dy = 1;
    do {
        screen.gotoXY(x, y);
        screen.writeLn(text);
        ctx.delay(BounceFrameMs);
        screen.clrScr();
        x += dx;
        y += dy;
        // The turns test for equality, which works because x and y move by one. The text must be
        // at least two columns shorter than the screen, or x starts beyond the turning point and
        // never meets it.
        if (x + textLength(text) == ScreenColumns) {
            dx = -1;
        } else if (x == 1) {
            dx = 1;
        }
        if (y == turnRow) {
            dy = -1;
        } else if (y == 1) {
            dy = 1;
        }
    } while (!ctx.keyPressed());
    ShowCursor(screen);
}

void TypewriterAnimation(Context& ctx, std::string_view text, DisplayMode mode) {
    Screen& screen = ctx.screen;
    std::minstd_rand random = ClockSeededRandom(ctx);
    takeWholeScreen(screen, mode);
    const int lastRow = mode == DisplayMode::VGA ? 49 : 24;
    for (;;) {
        int x = 0, y = 0;
        do {
            x = DrawNumber(random, 1, ScreenColumns - 1);
            // Both numbers are drawn again until the text ends before the last column, so typing
            // never reaches the line's end. A text as long as the screen is wide would never fit,
            // and the loop would not end.
            y = DrawNumber(random, 1, lastRow);
        } while (x + textLength(text) > ScreenColumns);
        screen.gotoXY(x, y);
        ctx.delay(TypewriterPlaceMs);
        for (char ch : text) {
            screen.write(static_cast<std::uint8_t>(ch));
            ctx.delay(TypewriterKeyMs);
        }
        for (std::size_t i = 0; i < text.size(); ++i) {
            ctx.delay(TypewriterKeyMs);
            // Steps back onto the last character, overwrites it with a space, which moves the
            // cursor on, and steps back again for the next one.
            screen.write(Key::Backspace);
            screen.write(' ');
            screen.write(Key::Backspace);
        }
        // Checked only with the text erased. A cycle of 26 characters takes 1000 + 2600 + 2600 ms,
        // so a key may wait about six seconds.
        if (ctx.keyPressed()) break;
    }
    ShowCursor(screen);
}

} // namespace vektnc
