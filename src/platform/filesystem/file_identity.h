// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Whether a file that is open for writing is still the one its name gives: a file removed or
// replaced under the program would otherwise take what is written to it into a file that no
// name reaches, lost when it is closed.

#include <string>

namespace vektnc {

enum class FileAtName {
    Same,     // the name gives the open file
    Removed,  // nothing is at the name
    Replaced, // another file is at the name
};

// What is at `path` now, beside the open file `fd`, told by their identity (device and inode).
FileAtName FileNamed(int fd, const std::string& path);

} // namespace vektnc
