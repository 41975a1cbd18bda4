#pragma once
// One character cell of the text screen and the picture the console back end paints.

#include <cstdint>

namespace vektnc {

struct Cell {
    std::uint8_t ch = ' ';
    std::uint8_t attr = 0x07; // bits 0-3 foreground, 4-6 background, 7 blink
    friend bool operator==(const Cell&, const Cell&) = default;
};

constexpr int ScreenColumns = 80;
constexpr int StoredRows = 50;

// What the console shows: the first `rows` rows of `cells` (row-major, 80 to a row), the cursor
// at a 1-based screen position, how many short beeps are due since the last picture, and how
// far the colour palette is faded: each of the 6-bit intensities (0-63) of every colour lowered
// by `paletteFade`, down to 0 (63 and more: every colour black).
struct ScreenPicture {
    const Cell* cells = nullptr;
    int rows = 25;
    int cursorColumn = 1;
    int cursorRow = 1;
    bool cursorVisible = true;
    unsigned bells = 0;
    int paletteFade = 0;
};

} // namespace vektnc
