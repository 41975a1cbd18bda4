// SPDX-License-Identifier: GPL-2.0-or-later
#include "alerts/signalling.h"

#include "files/recorders.h"
#include "platform/terminal/keys.h"
#include "screen/popup.h"
#include "screen/windows.h"
#include "state/context.h"
#include "tones/tones.h"

#include <string>

namespace vektnc {

namespace {
constexpr int PageCycles = 10;
constexpr unsigned PageHertz = 500;
constexpr unsigned PageToneMs = 1000, PageRestMs = 1000;

void openNotice(Context& ctx, int right, int bottom) {
    OpenPopup(ctx.screen, 5, 6, right, bottom, PopupFrameAttr, 4);
    SetColours(ctx.screen, PcColour::LightCyan, PcColour::Blue);
    ctx.screen.clrScr();
}

// Rings the page's cycles; true when Enter answered it. The key is looked at as each cycle
// starts, and the time-out is tested before the answer, so an Enter read in the last cycle comes
// too late.
bool ringUntilAnswered(Context& ctx) {
    std::uint8_t lastKey = 0;
    for (int cycle = 1;; ++cycle) {
        if (ctx.keyPressed()) {
            lastKey = ctx.readKey();
            // An extended key is taken whole, so that its scan code cannot pass for Enter.
            if (lastKey == Key::Extended) ctx.readKey();
        }
        ctx.tone(PageHertz, PageToneMs);
        ctx.silence(PageRestMs);
        if (cycle == PageCycles) return false;
        if (lastKey == Key::Enter) return true;
    }
}
} // namespace

void SendAttention(Context& ctx) {
    ctx.com.comWriteLine(ctx.port(), std::string(1, static_cast<char>(AttentionByte)));
    ctx.com.comWriteChar(ctx.port(), '\r');
    openNotice(ctx, 56, 8);
    ctx.screen.write(" Sending Attention Signal To Other VEKTNC Station");
    ctx.delay(4000);
    ClosePopup(ctx.screen);
}

void PageAlert(Context& ctx) {
    ComDriver& com = ctx.com;
    const std::uint8_t port = ctx.port();
    openNotice(ctx, 60, 9);
    ctx.screen.writeLn(" Connected Station Is Trying To Get Your Attention");
    ctx.screen.write(" Hit <ENTER> To Respond And Turn Off Page");
    com.comWriteLine(port, "");
    com.comWriteLine(port, "VEKTNC => Paging ");

    const bool answered = ringUntilAnswered(ctx);
    ClosePopup(ctx.screen);

    const std::string& call = ctx.config.OwnCallsign.str();
    if (answered) {
        com.comWriteString(port, "VEKTNC => " + call);
        com.comWriteLine(port, " has responded!  Stand-By...");
        com.comWriteChar(port, '\r');
    } else {
        com.comWriteChar(port, '\r');
        com.comWriteString(port, "VEKTNC => Sorry, " + call);
        com.comWriteLine(port, " did not answer your page.");
    }
}

void StationFoundAlert(Context& ctx) {
    Screen& screen = ctx.screen;
    OpenPopup(ctx.screen, 5, 6, 44, 8, PopupFrameAttr, 2);
    screen.textColor(PcColour::LightGreen);
    screen.write(" Station Found Using ");
    screen.textColor(PcColour::LightCyan);
    CallSignTones(ctx);
    screen.write(" ");
    screen.textColor(PcColour::LightGreen);
    screen.write("Terminal!");
    RecordToFiles(ctx, "\r\nVEKTNC => \xba Station Using KORVAN Terminal \xba\r\n");
    ctx.delay(7000);
    ClosePopup(ctx.screen);
}

} // namespace vektnc
