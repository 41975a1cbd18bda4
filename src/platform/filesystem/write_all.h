// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Writes all of a text to a descriptor, through partial writes, interruptions and a descriptor
// that was left non-blocking.

#include <string_view>

namespace vektnc {

// 0, or the errno of the failed write.
int WriteAll(int fd, std::string_view text);

} // namespace vektnc
