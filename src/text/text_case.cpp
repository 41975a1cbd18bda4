// SPDX-License-Identifier: GPL-2.0-or-later
#include "text/text_case.h"

namespace vektnc {

// Returns a copy with a-z shifted to A-Z; bytes from 128 up stay unchanged.
std::string UpperCase(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return upper;
}

} // namespace vektnc
