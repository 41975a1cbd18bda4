// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// mkautocmd: writes the default autocommand file into the current directory, asking first when
// one is there already.

#include "console.h"

namespace vektnc::mkautocmd {

// Returns the exit code: 0 when the file was written or the operator kept the old one, 1 when
// the file could not be written, the directory not read or the messages not shown.
int RunMkAutoCmd(Console& console, int keyboard);

} // namespace vektnc::mkautocmd
