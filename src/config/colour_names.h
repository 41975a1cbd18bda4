// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "screen/pc_colour.h"

#include <string_view>

namespace vektnc {

// The colour of an upper-case colour name, or `fallback` for any other text.
PcColour ColourFromName(std::string_view name, PcColour fallback);

} // namespace vektnc
