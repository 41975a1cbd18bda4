// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The frames of pop-ups and of the file picker's box, in code page 437's line-drawing glyphs.

#include "screen/screen.h"

#include <cstdint>

namespace vektnc {

struct FrameChars {
    std::uint8_t topLeft, topRight, bottomLeft, bottomRight, horizontal, vertical;
};

// Styles 1-5 (others taken as the nearest): single lines; double sides; double top and bottom;
// double lines; ASCII.
const FrameChars& FrameStyle(int style);

// Pokes the corners and edges of the box with `attr`; its inside, the window and the cursor
// stay as they are.
void DrawFrame(Screen& screen, int left, int top, int right, int bottom, const FrameChars& frame,
               std::uint8_t attr);

} // namespace vektnc
