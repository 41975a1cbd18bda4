// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The screen blanker and the palette fade.

namespace vektnc {

class Context;

// At the top of every pass of the main loop and of remote mode's loop, before the time of day
// is read: blanks the screen once the keyboard has been idle for `BlankerMinutes`; while it is
// blanked, moves the display on and ends it when a key waits.
void IdleCheck(Context& ctx);
// Ctrl-S, or an idle keyboard: one of the two moving displays in place of the screen until a
// key is pressed, then the screen as it now stands. Returns at once: the loops go on receiving
// and answering meanwhile, and only the painting is the blanker's. The waking key stays unread
// for the caller's loop; a dialogue that looks for a key (a page, say) ends the blanking too.
void BlankScreen(Context& ctx);
// Darkens every colour of the screen to black in 64 frames (about 0.9 s); the cells are kept.
void FadeOutPalette(Context& ctx);
// 80 x 25 colour text mode: the screen cleared, the standard colours back.
void ResetTextMode(Context& ctx);

} // namespace vektnc
