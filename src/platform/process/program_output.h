// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A program run away from the terminal with its output in a file (a callbook's lookup program):
// no input, standard output into the file, error output dropped, and a bounded wait.

#include <string>
#include <vector>

namespace vektnc {

// See ChildPrograms::runToFile.
int RunProgramToFile(const std::vector<std::string>& arguments, const std::string& outputFile,
                     int timeoutMs);

} // namespace vektnc
