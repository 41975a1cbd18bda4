// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A number written in decimal onto the end of a text, without a text of its own in between:
// the console does it for nearly every run of cells it paints.

#include <charconv>
#include <string>

namespace vektnc {

inline void AppendDecimal(std::string& out, int value) {
    char digits[12];
    const std::to_chars_result written = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, written.ptr);
}

} // namespace vektnc
