// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The program from its command line to its farewell screen.

#include <string_view>

namespace vektnc {

class Context;

// Runs the terminal with the first command-line parameter (empty when there is none); never
// returns: every way out ends the program with its exit code.
[[noreturn]] void RunVektnc(Context& ctx, std::string_view firstParameter);

void BuildAgeNotice(Context& ctx);
void ShowUsage(Context& ctx);
// After the quit prompt's "Y": the exit sequence and the farewell screen.
[[noreturn]] void ShutdownTerminal(Context& ctx);

} // namespace vektnc
