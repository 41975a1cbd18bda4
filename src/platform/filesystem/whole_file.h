// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A small file written whole or not at all: through a scratch file beside it, flushed to the
// disk and renamed over it, so that a crash or a full disk leaves the old file or the new one.

#include <string>
#include <string_view>

namespace vektnc {

// 0 or the error number (the old file is then as it was, and no scratch file is left).
int WriteWholeFile(const std::string& path, std::string_view text);

} // namespace vektnc
