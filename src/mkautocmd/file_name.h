// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Names in the current directory are matched without regard to case, as the terminal matches
// them, so that both programs find the same file.

#include <optional>
#include <string>
#include <string_view>

namespace vektnc::mkautocmd {

struct FileSearch {
    // The first entry whose name equals the one looked for without regard to case.
    std::optional<std::string> found;
    // The error number when the directory could not be read (then nothing is known).
    int error = 0;
};

FileSearch FindFileIgnoringCase(std::string_view name);

} // namespace vektnc::mkautocmd
