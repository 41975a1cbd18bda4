#pragma once
// The status area of rows 1-4: key hints, field labels with date and clock, field values, and
// the separator with the program's title.

class Context;

void DrawStatusArea(Context& ctx);
void ShowDate(Context& ctx);
void ShowClock(Context& ctx);
