// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The system status screen: the station's settings and the machine's details in one column.

#include <string>

namespace vektnc {

class Context;

// Opens the screen, waits for any key (an extended key whole) and restores what was under it.
void ShowSystemStatus(Context& ctx);

// The compiler this program was built with, as its row shows it.
std::string CompilerName();

} // namespace vektnc
