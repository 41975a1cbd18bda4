// SPDX-License-Identifier: GPL-2.0-or-later
#include "screen/frame.h"

#include <algorithm>
#include <array>

namespace vektnc {

namespace {
// Holds the frame characters by style and pokes a box with them cell by cell. Each entry follows
// the field order of FrameChars: four corners, then horizontal, then vertical.
constexpr std::array<FrameChars, 5> FrameStyles{{
    {218, 191, 192, 217, 196, 179},
    {214, 183, 211, 189, 196, 186},
    {213, 184, 212, 190, 205, 179},
    {201, 187, 200, 188, 205, 186},
    {'+', '+', '+', '+', '-', '|'},
}};
} // namespace

const FrameChars& FrameStyle(int style) {
    // Style 0 is taken as 1 and gives entry 0, style 9 as 5 and gives entry 4, so the index stays
    // inside the table.
    return FrameStyles[static_cast<std::size_t>(std::clamp(style, 1, 5) - 1)];
}

void DrawFrame(Screen& screen, int left, int top, int right, int bottom, const FrameChars& frame,
               std::uint8_t attr) {
    screen.poke(left, top, frame.topLeft, attr);
    screen.poke(right, top, frame.topRight, attr);
    screen.poke(left, bottom, frame.bottomLeft, attr);
    screen.poke(right, bottom, frame.bottomRight, attr);
    // The loops leave out the corners already drawn.
    for (int column = left + 1; column < right; ++column) {
        screen.poke(column, top, frame.horizontal, attr);
        screen.poke(column, bottom, frame.horizontal, attr);
    }
    for (int row = top + 1; row < bottom; ++row) {
        screen.poke(left, row, frame.vertical, attr);
        screen.poke(right, row, frame.vertical, attr);
    }
}

} // namespace vektnc
