// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The default autocommand file: the marker line, ten begin commands, the marker line, ten end
// commands (the last one empty), each line ended by CR LF.

#include <string>
#include <string_view>

namespace vektnc::mkautocmd {

// The name the file is created under; an existing file of any case is the same file.
inline constexpr const char* AutoCommandFileName = "AutoCmd.Tnc";
// Written into the greeting and the beacon text: the release (VEKTNC_VERSION, from the build).
inline constexpr std::string_view VersionText = "v" VEKTNC_VERSION;

// The 22 lines, as bytes.
std::string DefaultFileContents();

} // namespace vektnc::mkautocmd
