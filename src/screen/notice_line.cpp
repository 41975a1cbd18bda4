#include "screen/notice_line.h"

namespace vektnc {

void writeNoticeLine(Screen& screen, std::string_view text, PcColour colour) {
    const std::uint8_t attr = screen.textAttr();
    if (screen.whereX() > 1) screen.writeLn();
    screen.textColor(colour);
    screen.writeLn(text.substr(0, static_cast<std::size_t>(screen.window().width() - 1)));
    screen.setTextAttr(attr);
}

} // namespace vektnc
