// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The sixteen colours of the PC text palette, by their numbers; backgrounds use 0-7.

#include <cstdint>

namespace vektnc {

enum class PcColour : std::uint8_t {
    Black = 0,
    Blue = 1,
    Green = 2,
    Cyan = 3,
    Red = 4,
    Magenta = 5,
    Brown = 6,
    LightGrey = 7,
    DarkGrey = 8,
    LightBlue = 9,
    LightGreen = 10,
    LightCyan = 11,
    LightRed = 12,
    LightMagenta = 13,
    Yellow = 14,
    White = 15,
};

constexpr std::uint8_t ColourNumber(PcColour colour) {
    return static_cast<std::uint8_t>(colour);
}

} // namespace vektnc
