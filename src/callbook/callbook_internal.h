#pragma once
// The pop-ups both lookups share (private to callbook/). Each is closed with the callbook
// variant of the pop-up close, which leaves rows 5-25 as the terminal window.

#include <string>
#include <string_view>

namespace vektnc {

class Context;

// A notice of two lines, light cyan on blue in (5,6)-(75,9), for 5 seconds.
void callbookNotice(Context& ctx, std::string_view first, std::string_view second);
// " Callsign : " in (5,6)-(25,8) and the line typed after it, in light green.
std::string readCallsign(Context& ctx);
// Until Enter or Esc; other keys are ignored.
void waitForEnterOrEsc(Context& ctx);

} // namespace vektnc
