// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The ten commands sent to the TNC at start and the ten sent at exit (Autocmd.Tnc).

#include "text/text.h"

#include <array>

namespace vektnc {

struct AutoCommandSet {
    std::array<Text255, 10> BeginCommands;
    std::array<Text255, 10> EndCommands;
};

} // namespace vektnc
