// SPDX-License-Identifier: GPL-2.0-or-later
#include "tnc/shortcuts.h"

#include "platform/terminal/keys.h"
#include "screen/line_input.h"
#include "screen/popup.h"
#include "screen/windows.h"
#include "state/context.h"

#include <string>
#include <string_view>

namespace vektnc {

namespace {
// Turns shortcuts into text written to the TNC's port: heard lists, a stream change, mailbox
// commands and a greeting. ctx.config.TncType decides the form of the lists and the mailbox. For
// the lists, any type but KPC2 gets the KPC-3 command, whereas MailboxOptions does nothing for a
// type that is neither. The heard lists and the mailbox menu close their pop-up before sending, so
// it no longer covers the screen when the answer comes.
bool isKpc2(const Context& ctx) {
    return ctx.config.TncType == "KPC2";
}

// The command, then CR.
void sendCommand(Context& ctx, std::string_view command) {
    ctx.com.comWriteString(ctx.port(), command);
    ctx.com.comWriteChar(ctx.port(), Key::Enter);
}

// A heard list: its title in a pop-up for 3 s, a fresh line for the answer, the command.
void listHeard(Context& ctx, std::string_view title, std::string_view kpc3Command,
               std::string_view kpc2Command) {
    // 25 columns inside the frame, one more than the 24 characters of either title, so the title
    // does not wrap.
    OpenPopup(ctx.screen, 25, 6, 51, 8, PopupFrameAttr, 2);
    SetColours(ctx.screen, PcColour::LightGreen, PcColour::Blue);
    ctx.screen.clrScr();
    ctx.screen.write(title);
    ctx.delay(3000);
    ClosePopup(ctx.screen);
    ctx.screen.writeLn();
    sendCommand(ctx, isKpc2(ctx) ? kpc2Command : kpc3Command);
}

void writeMenuLine(Screen& screen, char digit, std::string_view item) {
    screen.textColor(PcColour::LightMagenta);
    screen.write(" [");
    screen.textColor(PcColour::White);
    screen.write(static_cast<std::uint8_t>(digit));
    screen.textColor(PcColour::LightMagenta);
    screen.write("] ");
    screen.textColor(PcColour::LightBlue);
    screen.writeLn(item);
}

// The KPC-2's mailbox menu: list, read or kill a message by the TNC's PB commands.
void kpc2MailboxMenu(Context& ctx) {
    Screen& screen = ctx.screen;
    OpenPopup(screen, 5, 6, 40, 16, PopupFrameAttr, 2);
    screen.textColor(PcColour::Yellow);
    screen.writeLn("          Mailbox Options");
    screen.writeLn();
    writeMenuLine(screen, '1', "List Messages");
    writeMenuLine(screen, '2', "Read a Message");
    writeMenuLine(screen, '3', "Kill a Message");
    screen.writeLn();
    screen.textColor(PcColour::LightCyan);
    screen.write(" Your Choice : ");
    const std::uint8_t key = ReadChoiceKey(ctx.keys, "123\r\x1b");
    screen.textColor(PcColour::LightBlue);
    screen.write(key);
    screen.writeLn();
    const std::uint8_t port = ctx.port();
    // Each branch closes the pop-up itself, because keys 2 and 3 still need it for the message
    // number.
    if (key == '1') {
        ClosePopup(screen);
        // comWriteLine adds its own line end, so the TNC gets the text, CR LF and a further CR,
        // where sendCommand ends with a CR alone.
        ctx.com.comWriteLine(port, "PBLIST");
        ctx.com.comWriteChar(port, Key::Enter);
    } else if (key == '2' || key == '3') {
        const std::string number = PromptLine(screen, ctx.keys, " Message # : ");
        ClosePopup(screen);
        // The space at the end separates the command from the number, which follows as typed:
        // message 12 goes out as PBREAD 12 or PBKILL 12.
        ctx.com.comWriteString(port, key == '2' ? "PBREAD " : "PBKILL ");
        ctx.com.comWriteLine(port, number);
        ctx.com.comWriteChar(port, Key::Enter);
    } else {
        ClosePopup(screen);
    }
}
} // namespace

void ChangeStream(Context& ctx) {
    Screen& screen = ctx.screen;
    OpenPopup(screen, 5, 6, 23, 8, PopupFrameAttr, 2);
    screen.clrScr();
    // The letters stand in a literal of their own, since A to F would otherwise be read as part of
    // the hex escape.
    const std::uint8_t key = PromptChoice(screen, ctx.keys, " Stream (A-J) : ",
                                          "\r\x1b"
                                          "ABCDEFGHIJ");
    screen.write(key);
    screen.writeLn();
    ClosePopup(screen);
    // Tested after the pop-up is closed, so that cancelling also restores the screen; the stream
    // stays as it was.
    if (key == Key::Enter || key == Key::Esc) return;

    const std::uint8_t port = ctx.port();
    // The order matters: Ctrl-C, the configured switch character, the stream letter, then CR. With
    // | as the switch character, stream C is sent as 3, |, C, 13.
    ctx.com.comWriteChar(port, 3);
    ctx.com.comWriteChar(port, static_cast<std::uint8_t>(ctx.config.StreamSwChar));
    ctx.com.comWriteChar(port, key);
    ctx.com.comWriteChar(port, Key::Enter);

    OpenPopup(screen, 27, 6, 51, 8, PopupFrameAttr, 2);
    SetColours(screen, PcColour::LightGreen, PcColour::Blue);
    screen.clrScr();
    // The notice repeats the key that was sent; no answer from the TNC is read here.
    screen.write(" Changed to Stream : ");
    screen.textColor(PcColour::Yellow);
    screen.write(key);
    ctx.com.comWriteChar(port, Key::Enter);
    ctx.delay(2000);
    ClosePopup(screen);
}

void ListHeardStations(Context& ctx) {
    listHeard(ctx, " Recently Heard Stations", "MH L", "MH");
}

void ListHeardNodes(Context& ctx) {
    listHeard(ctx, " Recently Heard Ka-Nodes", "ND L", "NDH L");
}

void MailboxOptions(Context& ctx) {
    if (ctx.config.TncType == "KPC3") {
        // No CR follows this part, so it forms a single connect command with the callsign that
        // sendCommand adds.
        ctx.com.comWriteString(ctx.port(), "C ");
        sendCommand(ctx, ctx.config.MailboxCallsign);
    } else if (isKpc2(ctx)) {
        kpc2MailboxMenu(ctx);
    }
}

void GreetStation(Context& ctx) {
    constexpr std::string_view Hello = "<< VEK Term >>  Hello ";
    constexpr std::string_view Moment = ",  be with you in a moment.";
    // A view into the connection state, used for both the port and the screen. An empty name
    // leaves nothing between the greeting's two fixed parts.
    const std::string_view name = ctx.state.connection.stationName;
    const std::uint8_t port = ctx.port();
    // Only the third part ends the line, so the other station gets one line of text. The screen
    // writes below repeat the same parts to show the operator what was sent.
    ctx.com.comWriteString(port, Hello);
    ctx.com.comWriteString(port, name);
    ctx.com.comWriteLine(port, Moment);
    ctx.screen.textColor(PcColour::LightGreen);
    ctx.screen.write(Hello);
    ctx.screen.write(name);
    ctx.screen.writeLn(Moment);
    // A further CR after the line's own end, as SendMacro also sends.
    ctx.com.comWriteChar(port, Key::Enter);
}

} // namespace vektnc
