// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// What scroll_demo does to its screen, and the tests repeat to know the cells it must end with:
// traffic in several colours scrolling through a window under a status area, coloured
// backgrounds for the rows scrolled in, lines inserted and deleted, a narrow pop-up window
// scrolling, painted after each step.

#include "screen/screen.h"

#include <functional>
#include <string>

namespace vektnc {

inline void ScrollScript(Screen& screen, int rows, const std::function<void()>& present) {
    screen.setRowsShown(rows);
    screen.setWindow(1, 1, 80, 4);
    screen.setTextAttr(0x1E);
    screen.clrScr();
    screen.write("status area that never scrolls");
    screen.setWindow(1, 5, 80, rows);
    present();
    const std::uint8_t attrs[] = {0x0B, 0x0D, 0x1F, 0x4E, 0x07, 0x2A};
    for (int i = 1; i <= 60; ++i) {
        screen.setTextAttr(attrs[i % 6]);
        screen.write("\r\nline " + std::to_string(i) + std::string(i % 50, '-'));
        if (i % 7 == 0) present();
    }
    present();
    screen.gotoXY(1, 3);
    screen.insLine();
    screen.insLine();
    present();
    screen.gotoXY(1, 9);
    screen.delLine();
    present();
    screen.setWindow(20, 8, 50, 12);
    screen.setTextAttr(0x1F);
    for (int i = 1; i <= 9; ++i) screen.write("\r\npop-up line " + std::to_string(i));
    present();
    screen.setWindow(1, 5, 80, rows);
    screen.gotoXY(1, rows - 4);
    screen.setTextAttr(0x0A);
    for (int i = 61; i <= 70; ++i) screen.write("\r\nmore " + std::to_string(i));
    present();
}

} // namespace vektnc
