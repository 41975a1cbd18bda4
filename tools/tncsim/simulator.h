// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The simulator's one loop: the line, the channel, the simulated stations, the script and the
// control FIFO around one simulated TNC, all waiting in one poll().

#include "options.h"

namespace vektnc::tncsim {

// Runs until a signal ends it or a script says quit; the exit code.
int RunSimulator(const SimOptions& options);

} // namespace vektnc::tncsim
