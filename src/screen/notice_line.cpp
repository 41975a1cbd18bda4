// SPDX-License-Identifier: GPL-2.0-or-later
#include "screen/notice_line.h"

#include <algorithm>

namespace vektnc {

namespace {
// The cursor's row holds something from its first column on (a line just received ends at
// its CR with the cursor back in column 1).
bool rowHoldsText(const Screen& screen) {
    const TextWindow& window = screen.window();
    const int row = window.top + screen.whereY() - 1;
    for (int column = window.left; column <= window.right; ++column) {
        if (screen.at(column, row).ch != ' ') return true;
    }
    return false;
}
} // namespace

void WriteNoticeLine(Screen& screen, std::string_view text, PcColour colour) {
    const std::uint8_t attr = screen.textAttr();
    if (screen.whereX() > 1 || rowHoldsText(screen)) screen.writeLn();
    screen.textColor(colour);
    // Rows one short of the window, so that the cursor never wraps by itself; a text that does
    // not fit goes on over the next rows, broken at a blank where there is one.
    const std::size_t width = static_cast<std::size_t>(std::max(screen.window().width() - 1, 1));
    do {
        std::size_t cut = std::min(width, text.size());
        if (cut < text.size()) {
            const std::size_t blank = text.rfind(' ', cut);
            if (blank != std::string_view::npos && blank > 0) cut = blank;
        }
        screen.writeLn(text.substr(0, cut));
        text.remove_prefix(cut);
        if (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    } while (!text.empty());
    screen.setTextAttr(attr);
}

} // namespace vektnc
