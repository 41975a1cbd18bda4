// SPDX-License-Identifier: GPL-2.0-or-later
#include "callbook/callbook_internal.h"

#include "screen/line_input.h"
#include "screen/popup.h"
#include "screen/windows.h"
#include "state/context.h"

namespace vektnc {

namespace {
constexpr unsigned NoticeMs = 5000;
}

void CallbookNotice(Context& ctx, std::string_view first, std::string_view second) {
    Screen& screen = ctx.screen;
    OpenPopup(screen, 5, 6, 75, 9, PopupFrameAttr, 2);
    SetColours(screen, PcColour::LightCyan, PcColour::Blue);
    screen.clrScr();
    screen.writeLn(first);
    // Only two rows lie inside the frame, so the second line goes out without a line end, which
    // would scroll the first away. A line longer than the 69 columns inside would wrap.
    screen.write(second);
    ctx.delay(NoticeMs);
    CloseCallbookPopup(screen);
}

std::string ReadCallsign(Context& ctx) {
    Screen& screen = ctx.screen;
    OpenPopup(screen, 5, 6, 25, 8, PopupFrameAttr, 2);
    screen.clrScr();
    // The typing shows where it goes.
    ShowCursor(screen);
    std::string typed = PromptLine(screen, ctx.keys, " Callsign : ", 255, PcColour::LightGreen);
    CloseCallbookPopup(screen);
    return typed;
}

void WaitForEnterOrEsc(Context& ctx) {
    // The key read is dropped, so Enter and Esc have the same effect for both lookups: the caller
    // goes on to close its pop-up.
    ReadChoiceKey(ctx.keys, "\r\x1b");
}

} // namespace vektnc
