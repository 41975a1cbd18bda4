// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Text from outside (a file, a device name, a station) made safe to print on a terminal.

#include <string>
#include <string_view>

namespace vektnc {

// The text with control bytes, bytes from 127 up and the backslash written as \xNN and \\,
// so that printing it cannot act on a terminal (set its title, its clipboard...).
std::string EscapedForTerminal(std::string_view text);

} // namespace vektnc
