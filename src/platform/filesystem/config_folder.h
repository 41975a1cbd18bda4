// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The program's folder for its own settings: $XDG_CONFIG_HOME/vektnc, else ~/.config/vektnc.

#include <string>

namespace vektnc {

// Empty when neither XDG_CONFIG_HOME (from /) nor HOME tells one.
std::string ConfigFolderPath();

// Makes the folder and the folders above it that are missing (mode 0700 for new ones); 0 or the
// error number.
int MakeFolders(const std::string& path);

} // namespace vektnc
