// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The picture render_demo paints and the tests expect: all 256 glyphs, all 16 x 8 colour pairs
// plain and blinking, and below them a scatter of every code and attribute. The "before"
// picture shares every third cell with it, so that painting one after the other exercises the
// repaint of changed cells only.

#include "platform/terminal/cell.h"

#include <cstdint>
#include <vector>

namespace vektnc {

inline std::vector<Cell> DemoPicture(int rows, bool before) {
    std::vector<Cell> cells(static_cast<std::size_t>(rows) * ScreenColumns);
    std::uint32_t seed = 12345;
    auto random = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return static_cast<std::uint8_t>(seed >> 16);
    };
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const int row = static_cast<int>(i) / ScreenColumns,
                  column = static_cast<int>(i) % ScreenColumns;
        Cell& cell = cells[i];
        if (row < 4 && column < 64) {
            cell = {static_cast<std::uint8_t>(row * 64 + column), 0x07};
        } else if (row >= 4 && row < 8 && column < 64) {
            const int pair = (row - 4) % 2 * 64 + column; // foreground + 16 * background
            const std::uint8_t blink = row >= 6 ? 0x80 : 0;
            cell = {static_cast<std::uint8_t>('A' + pair % 26),
                    static_cast<std::uint8_t>(pair | blink)};
        } else {
            cell = {random(), random()};
        }
    }
    if (before) {
        std::uint32_t other = 777;
        for (std::size_t i = 0; i < cells.size(); ++i) {
            other = other * 1103515245u + 12345u;
            if (i % 3 != 0)
                cells[i] = {static_cast<std::uint8_t>(other >> 16),
                            static_cast<std::uint8_t>(other >> 24)};
        }
    }
    return cells;
}

} // namespace vektnc
