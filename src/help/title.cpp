// SPDX-License-Identifier: GPL-2.0-or-later
#include "help/help_title.h"
#include "screen/windows.h"
#include "state/context.h"
#include "tones/morse.h"
#include "tones/tones.h"

#include <string>

namespace vektnc {

namespace {
// Shows a three-row title box for a while, then brings back the previous window and attribute and
// clears that window. The call sign goes in last, into the blanks left for it in the middle line,
// either written at once or through CallSignTones.
constexpr int BoxLeft = 11, BoxTop = 10, BoxRight = 67, BoxBottom = 12;
constexpr std::size_t EdgeLength = 53;
constexpr unsigned ShownMs = 3000;

// Gives 56 characters (a blank, a corner, 53 bars, a corner), one short of the box's 57 columns,
// 11 to 67.
std::string edge(char left, char right) {
    return std::string(" ") + left + std::string(EdgeLength, '\xcd') + right;
}
} // namespace

void ShowTitle(Context& ctx) {
    Screen& screen = ctx.screen;
    const TextWindow remembered = screen.window();
    const std::uint8_t rememberedAttr = screen.textAttr();
    HideCursor(ctx.screen);

    screen.setWindow(BoxLeft, BoxTop, BoxRight, BoxBottom);
    screen.textBackground(PcColour::Blue);
    screen.clrScr();
    screen.textColor(PcColour::Cyan);
    screen.writeLn(edge('\xd5', '\xb8'));
    screen.write(" \xb3 ");
    screen.textColor(PcColour::LightCyan);
    // The fixed pieces of this line take 51 columns, so a version text of 5 characters puts the
    // right border under its corner.
    screen.write("       Packet Terminal " + ctx.state.versionText.str());
    screen.write(TitleByLine);
    screen.write(" "); // the middle line as wide as the edges
    screen.textColor(PcColour::Cyan);
    screen.writeLn("\xb3");
    // The last row of the box: ending this line would scroll the box.
    screen.write(edge('\xd4', '\xbe'));

    screen.gotoXY(4, 2);
    screen.textColor(PcColour::LightCyan);
    if (ctx.state.quiet) {
        screen.write(TitleCallSign);
    } else {
        CallSignTones(ctx);
    }
    ctx.delay(ShownMs);

    // The old window comes back before the clear, which would otherwise cover the box alone.
    screen.setWindow(remembered.left, remembered.top, remembered.right, remembered.bottom);
    screen.setTextAttr(rememberedAttr);
    screen.clrScr();
    ShowCursor(ctx.screen);
}

} // namespace vektnc
