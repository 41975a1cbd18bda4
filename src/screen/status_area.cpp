#include "screen/status_area.h"

#include "core/context.h"
#include "screen/windows.h"

#include <string>

namespace {
constexpr std::string_view KeyHints =
    "ALT-X = Exit  ALT-H/F1 = Help    ALT-C to Clear Screen    ALT-P Connect to PBBS";
constexpr std::string_view FieldLabels =
    "    Log File         Tx File          Rx File                            ";
constexpr std::string_view Title = " KORVAN TNC Terminal ";
} // namespace

void DrawStatusArea(Context& ctx) {
    Screen& screen = ctx.screen;
    SelectStatusWindow(ctx);
    screen.textBackground(0);
    screen.clrScr();
    screen.textColor(11);
    screen.writeLn(KeyHints);
    SetColours(ctx, 7, 0);
    screen.writeLn(FieldLabels);
    screen.writeLn();
    SetColours(ctx, 15, 0);
    screen.write(std::string(1, '\xc3') + std::string(26, '\xc4'));
    SetColours(ctx, 11, 1);
    screen.write(Title);
    SetColours(ctx, 15, 0);
    screen.writeLn(std::string(30, '\xc4') + std::string(1, '\xb4'));
    screen.textColor(7);
}

void ShowDate(Context& ctx) {
    const CalendarDate date = ctx.Today();
    SelectStatusWindow(ctx);
    ctx.screen.gotoXY(56, 2);
    ctx.screen.textColor(13);
    ctx.screen.write(TwoDigits(date.month) + "/" + TwoDigits(date.day) + "/" +
                     std::to_string(date.year));
    RestoreTerminalWindow(ctx);
}

void ShowClock(Context& ctx) {
    HideCursor(ctx);
    const TimeOfDay time = ctx.Now();
    WriteStatusField(ctx, 70, 2, [&] {
        ctx.screen.textColor(13);
        ctx.screen.writeLn(TwoDigits(time.hour) + ":" + TwoDigits(time.minute));
    });
    ShowCursor(ctx);
}
