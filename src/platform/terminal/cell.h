// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// One character cell of the text screen and the picture the console back end paints.

#include <cstddef>
#include <cstdint>

namespace vektnc {

struct Cell {
    std::uint8_t ch = ' ';
    std::uint8_t attr = 0x07; // bits 0-3 foreground, 4-6 background, 7 blink
    friend bool operator==(const Cell&, const Cell&) = default;
};

constexpr int ScreenColumns = 80;
constexpr int StoredRows = 50;

// A scroll of the screen rows top..bottom in the columns left..right (1-based) by `lines`: up
// (rows move up, new rows at the bottom) or down, the new rows blanks of the attribute `fill`.
struct ScrollStep {
    int left = 1, top = 1, right = ScreenColumns, bottom = 25;
    int lines = 1;
    bool up = true;
    std::uint8_t fill = 0x07;
    friend bool operator==(const ScrollStep&, const ScrollStep&) = default;
};

// What the console shows: the first `rows` rows of `cells` (row-major, 80 to a row), the cursor
// at a 1-based screen position, and how many short beeps are due since the last picture. The
// scroll steps that led from the last picture to this one, in order, let the console move
// what the terminal shows instead of painting it again; the cells alone are the truth.
// `paletteFade` tells how far the colour palette is faded: each of the 6-bit intensities (0-63)
// of every colour lowered by it, down to 0 (63: every colour black). `changedRows` has bit r - 1
// set for every row r whose cells may differ from the picture the console was given before;
// the rows without it are left uncompared.
struct ScreenPicture {
    const Cell* cells = nullptr;
    int rows = 25;
    int cursorColumn = 1;
    int cursorRow = 1;
    bool cursorVisible = true;
    unsigned bells = 0;
    const ScrollStep* scrolls = nullptr;
    std::size_t scrollCount = 0;
    int paletteFade = 0;
    std::uint64_t changedRows = AllRows;

    static constexpr std::uint64_t AllRows = ~std::uint64_t{0};
};

} // namespace vektnc
