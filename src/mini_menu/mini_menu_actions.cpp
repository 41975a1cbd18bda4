// SPDX-License-Identifier: GPL-2.0-or-later
#include "help/help_title.h"
#include "mini_menu/mini_menu.h"
#include "platform/events/program_end.h"
#include "platform/filesystem/files.h"
#include "platform/filesystem/line_file.h"
#include "qso_log/qso_log.h"
#include "screen/line_input.h"
#include "screen/popup.h"
#include "screen/windows.h"
#include "state/context.h"
#include "text/text_case.h"

#include <string>

namespace vektnc {

namespace {
// A rule of equals signs on the air and on the screen, ended by a CR and a screen line end.
void sendRule(Context& ctx, std::size_t length) {
    ctx.screen.textColor(PcColour::LightGreen);
    for (std::size_t i = 0; i < length; ++i) {
        ctx.com.comWriteChar(ctx.port(), '=');
        ctx.screen.write('=');
    }
    ctx.com.comWriteChar(ctx.port(), '\r');
    ctx.screen.writeLn();
}

} // namespace

void EnterQuote(Context& ctx) {
    OpenPopup(ctx.screen, 5, 6, 70, 8, PopupFrameAttr, 2);
    ShowCursor(ctx.screen);
    const std::string quote = PromptLine(ctx.screen, ctx.keys, " Quote : ");
    ClosePopup(ctx.screen);
    if (quote.empty()) return;
    sendRule(ctx, quote.size() + 2);
    ctx.com.comWriteLine(ctx.port(), " " + quote);
    ctx.screen.writeLn(" " + quote);
    sendRule(ctx, quote.size() + 2);
}

void QuickDisconnect(Context& ctx) {
    ComDriver& com = ctx.com;
    const std::uint8_t port = ctx.port();
    com.comWriteLine(port, "\x03");
    com.comWriteLine(port, "D");
    com.comWriteChar(port, '\r');
    com.comWriteLine(port, "D");
    com.comWriteChar(port, '\r');
    com.comWriteLine(port, "\r");
}

void QsoLogger(Context& ctx) {
    OpenPopup(ctx.screen, 5, 6, 60, 13, PopupFrameAttr, 2);
    ShowCursor(ctx.screen);
    ctx.screen.textColor(PcColour::LightMagenta);
    ctx.screen.writeLn("              QSOLOG.VEK");
    const std::string name = UpperCase(PromptLine(ctx.screen, ctx.keys, " Name      : "));
    const std::string callsign = UpperCase(PromptLine(ctx.screen, ctx.keys, " Callsign  : "));
    const std::string frequency = PromptLine(ctx.screen, ctx.keys, " Frequency : ");
    const std::string mailbox = UpperCase(PromptLine(ctx.screen, ctx.keys, " Mailbox   : "));
    const std::string homeBbs = UpperCase(PromptLine(ctx.screen, ctx.keys, " Home BBS  : "));
    ClosePopup(ctx.screen);

    // The entry is one piece: on a full disk the file is cut back to the end of the one before.
    LineFile file = LineFile::open(QsoLogFileName, LineFile::Mode::Append);
    const std::string entry =
        QsoEntryText({ctx.today(), ctx.now(), name, callsign, frequency, mailbox, homeBbs});
    if (!file.isOpen() || !file.write(entry) || !file.close())
        FatalIoError(file.error(), ResolveFileName(QsoLogFileName));
}

void ShowVersion(Context& ctx) {
    HideCursor(ctx.screen);
    OpenPopup(ctx.screen, 11, 10, 65, 12, PopupFrameAttr, 2);
    ctx.screen.textBackground(PcColour::Blue);
    ctx.screen.clrScr();
    ctx.screen.textColor(PcColour::LightCyan);
    ctx.screen.write(" KORVAN Packet Terminal " + ctx.state.versionText.str());
    // 52 of the 53 columns: the last one would scroll the one-row pop-up.
    ctx.screen.write(TitleByLine);
    ctx.delay(4000);
    ShowCursor(ctx.screen);
    ClosePopup(ctx.screen);
}

} // namespace vektnc
