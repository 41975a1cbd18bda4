#include "callbook/callbook_internal.h"

#include "screen/line_input.h"
#include "screen/popup.h"
#include "screen/windows.h"
#include "state/context.h"

namespace vektnc {

namespace {
constexpr unsigned NoticeMs = 5000;
}

void callbookNotice(Context& ctx, std::string_view first, std::string_view second) {
    Screen& screen = ctx.screen;
    OpenPopup(screen, 5, 6, 75, 9, PopupFrameAttr, 2);
    SetColours(screen, PcColour::LightCyan, PcColour::Blue);
    screen.clrScr();
    screen.writeLn(first);
    screen.write(second);
    ctx.Delay(NoticeMs);
    closeCallbookPopup(screen);
}

std::string readCallsign(Context& ctx) {
    Screen& screen = ctx.screen;
    OpenPopup(screen, 5, 6, 25, 8, PopupFrameAttr, 2);
    screen.clrScr();
    screen.textColor(PcColour::LightCyan);
    screen.write(" Callsign : ");
    screen.textColor(PcColour::LightGreen);
    // The typing shows where it goes.
    ShowCursor(screen);
    std::string typed = readLine(screen, ctx.keys);
    closeCallbookPopup(screen);
    return typed;
}

void waitForEnterOrEsc(Context& ctx) {
    ReadChoiceKey(ctx.keys, "\r\x1b");
}

} // namespace vektnc
