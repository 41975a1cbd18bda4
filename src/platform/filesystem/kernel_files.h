// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The kernel's small text files (/proc, /sys), read whole with plain stdio.

#include <string>

namespace vektnc {

// The file's text; empty when it cannot be read.
std::string ReadKernelFile(const std::string& path);

} // namespace vektnc
