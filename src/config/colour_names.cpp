// SPDX-License-Identifier: GPL-2.0-or-later
#include "config/colour_names.h"

#include <array>
#include <utility>

namespace vektnc {

// Looks a name up in a fixed table by exact comparison, so lower-case text must be converted
// first, and gives the fallback for anything unlisted, empty text included. The prefix matters:
// DARKYELLOW gives Brown, LIGHTYELLOW gives Yellow, while a bare BLUE is not in the table and
// gives the fallback.
PcColour ColourFromName(std::string_view name, PcColour fallback) {
    static constexpr std::array<std::pair<std::string_view, PcColour>, 15> Names{{
        {"DARKBLUE", PcColour::Blue},
        {"DARKGREEN", PcColour::Green},
        {"DARKCYAN", PcColour::Cyan},
        {"DARKRED", PcColour::Red},
        {"DARKMAGENTA", PcColour::Magenta},
        {"DARKYELLOW", PcColour::Brown},
        {"GREY", PcColour::LightGrey},
        {"DARKGREY", PcColour::DarkGrey},
        {"LIGHTBLUE", PcColour::LightBlue},
        {"LIGHTGREEN", PcColour::LightGreen},
        {"LIGHTCYAN", PcColour::LightCyan},
        {"LIGHTRED", PcColour::LightRed},
        {"LIGHTMAGENTA", PcColour::LightMagenta},
        {"LIGHTYELLOW", PcColour::Yellow},
        {"WHITE", PcColour::White},
    }};
    for (const auto& [known, colour] : Names) {
        if (known == name) return colour;
    }
    return fallback;
}

} // namespace vektnc
