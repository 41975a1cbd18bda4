// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Writes a whole file so that a failure never leaves it half written: the bytes go to a new file
// in the same directory, which then replaces the old one in one step, keeping its mode.

#include <string>
#include <string_view>

namespace vektnc::mkautocmd {

// Replaces or creates the file `name` of the current directory (a symbolic link: the file it
// points to) with `bytes`. An existing file that may not be written is left alone. Where no new
// file can be made beside a writable existing one, the existing file is written over in place.
// Returns 0 or the error number.
int WriteWholeFile(const std::string& name, std::string_view bytes);

} // namespace vektnc::mkautocmd
