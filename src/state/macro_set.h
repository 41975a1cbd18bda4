// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The ten macro texts of VEKTNC.MAC, sent by Alt-F1 to Alt-F10.

#include "text/text.h"

#include <array>

namespace vektnc {

struct MacroSet {
    // Entry n - 1 is sent by Alt-Fn.
    std::array<Text<80>, 10> Macros;
};

} // namespace vektnc
