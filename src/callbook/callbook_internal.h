// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The pop-ups both lookups share (private to callbook/). Each is closed with the callbook
// variant of the pop-up close, which leaves rows 5-25 as the terminal window.

#include <string>
#include <string_view>

namespace vektnc {

class Context;
class DosTextReader;
class Screen;

// A notice of two lines, light cyan on blue in (5,6)-(75,9), for 5 seconds.
void CallbookNotice(Context& ctx, std::string_view first, std::string_view second);
// " Callsign : " in (5,6)-(25,8) and the line typed after it, in light green.
std::string ReadCallsign(Context& ctx);
// The Buckmaster answer's pop-up (40,6)-(65,13), light cyan on blue, left open: lines 8 to 12
// of the answer in its first rows, each cut to its width and every byte drawn as its glyph;
// missing lines are empty.
inline constexpr int AnswerEntryLines = 5;
void OpenAnswerPopup(Screen& screen, DosTextReader& answer);
// Until Enter or Esc; other keys are ignored.
void WaitForEnterOrEsc(Context& ctx);

} // namespace vektnc
