// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Text in the form of the program's files: every line ended by CR LF.

#include <string>
#include <vector>

namespace vektnc {

inline std::string DosLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

} // namespace vektnc
