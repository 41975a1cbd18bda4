// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Letter case of a CP437 text: only the ASCII letters change, as the DOS program's did.

#include <string>
#include <string_view>

namespace vektnc {

std::string UpperCase(std::string_view text);

} // namespace vektnc
