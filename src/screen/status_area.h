// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The status area of rows 1-4: key hints, field labels with date and clock, field values, and
// the separator with the program's title.

#include "platform/system/clock.h"
#include "screen/screen.h"

namespace vektnc {

void DrawStatusArea(Screen& screen);
void ShowDate(Screen& screen, const CalendarDate& date);
void ShowClock(Screen& screen, const TimeOfDay& time);

} // namespace vektnc
