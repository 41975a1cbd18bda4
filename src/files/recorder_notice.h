// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// What the recorders tell the operator when a file or the printer fails them: one line in the
// terminal window, on a line of its own, in light red. The text colour in force is kept.

#include <string>
#include <string_view>

namespace vektnc {

class Context;

void RecorderNotice(Context& ctx, std::string_view text);
// "*** what: reason - outcome" ("*** Log file MAR05.LOG: File too large - log closed").
void RecorderFailureNotice(Context& ctx, std::string_view what, int error,
                           std::string_view outcome);

} // namespace vektnc
