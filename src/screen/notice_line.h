#pragma once

#include <string_view>

class Context;

// A notice for the operator in the terminal window, on a line of its own and in `colour`; the
// text colour in force is kept. The text is cut to one row, so nothing wraps.
void WriteNoticeLine(Context& ctx, std::string_view text, int colour);
