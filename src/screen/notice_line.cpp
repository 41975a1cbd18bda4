#include "screen/notice_line.h"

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
    screen.writeLn(text.substr(0, static_cast<std::size_t>(screen.window().width() - 1)));
    screen.setTextAttr(attr);
}

} // namespace vektnc
