// SPDX-License-Identifier: GPL-2.0-or-later
#include "screen/status_area.h"

#include "screen/windows.h"

#include <string>

namespace vektnc {

namespace {
// Takes 79 columns, so the top right cell stays free for the note Context::tone shows when there
// is no sound.
constexpr std::string_view KeyHints =
    "ALT-X = Exit  ALT-H/F1 = Help    ALT-C to Clear Screen    ALT-P Connect to PBBS";
constexpr std::string_view FieldLabels =
    "    Log File         Tx File          Rx File                            ";
constexpr std::string_view Title = " KORVAN TNC Terminal ";
} // namespace

// Leaves the status window selected and the colours at light grey on black; unlike ShowDate, it
// does not go back to the terminal window.
void DrawStatusArea(Screen& screen) {
    SelectStatusWindow(screen);
    screen.textBackground(PcColour::Black);
    screen.clrScr();
    screen.textColor(PcColour::LightCyan);
    screen.writeLn(KeyHints);
    SetColours(screen, PcColour::LightGrey, PcColour::Black);
    screen.writeLn(FieldLabels);
    screen.writeLn();
    SetColours(screen, PcColour::White, PcColour::Black);
    screen.write(std::string(1, '\xc3') + std::string(26, '\xc4'));
    SetColours(screen, PcColour::LightCyan, PcColour::Blue);
    screen.write(Title);
    SetColours(screen, PcColour::White, PcColour::Black);
    // The separator is 1 + 26 + 21 + 30 + 1 = 79 columns wide. Its line end moves to row 5, still
    // inside the status window, so nothing scrolls.
    screen.writeLn(std::string(30, '\xc4') + std::string(1, '\xb4'));
    screen.textColor(PcColour::LightGrey);
}

// Month 3, day 7 of 2024 gives 03/07/2024 in columns 56-65, on the blanks after the labels.
void ShowDate(Screen& screen, const CalendarDate& date) {
    SelectStatusWindow(screen);
    screen.gotoXY(56, 2);
    screen.textColor(PcColour::LightMagenta);
    screen.write(TwoDigits(date.month) + "/" + TwoDigits(date.day) + "/" +
                 std::to_string(date.year));
    RestoreTerminalWindow(screen);
}

// The cursor ends up visible even if it was hidden before the call.
void ShowClock(Screen& screen, const TimeOfDay& time) {
    HideCursor(screen);
    WriteStatusField(screen, 70, 2, [&] {
        screen.textColor(PcColour::LightMagenta);
        screen.writeLn(TwoDigits(time.hour) + ":" + TwoDigits(time.minute));
    });
    ShowCursor(screen);
}

} // namespace vektnc
