#pragma once
// The 25- and 50-line screen modes.

class Context;

// Sets 80-column colour text mode of 25 or 50 rows: the screen is cleared, the whole screen is
// the window and the attribute is light grey on black.
void SetTextMode(Context& ctx, int rows);
// Alt-Z: between 25 ("CGA") and 50 ("VGA") rows.
void ToggleDisplayMode(Context& ctx);
