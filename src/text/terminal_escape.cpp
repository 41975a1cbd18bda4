// SPDX-License-Identifier: GPL-2.0-or-later
#include "text/terminal_escape.h"

namespace vektnc {

// Passes printable ASCII through and escapes the rest, so an ESC byte becomes the four characters
// \x1B. Doubling the backslash keeps a literal \x1B in the input distinct from that.
std::string EscapedForTerminal(std::string_view text) {
    std::string shown;
    for (const char c : text) {
        // Where char is signed, a byte from 128 up would be negative and index Hex before its
        // start.
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7f && byte != '\\') {
            shown.push_back(c);
        } else if (byte == '\\') {
            shown += "\\\\";
        } else {
            static constexpr char Hex[] = "0123456789ABCDEF";
            shown += "\\x";
            shown.push_back(Hex[byte >> 4]);
            shown.push_back(Hex[byte & 15]);
        }
    }
    return shown;
}

} // namespace vektnc
