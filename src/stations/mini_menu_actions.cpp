/*
 * Sends a framed quote, sends a disconnect sequence, appends a contact to the QSO log and shows
 * the version. The quote and the log collect their answers through askLine inside a pop-up and
 * close it before anything is sent or stored. The answers go as plain strings from the prompts to
 * the port or the file, and nothing is kept here between calls.
 */
#include "platform/process/program_end.h"
#include "present/help_title.h"
#include "screen/line_input.h"
#include "screen/popup.h"
#include "screen/windows.h"
#include "state/context.h"
#include "stations/mini_menu.h"

#include <string>

namespace vektnc {

namespace {
constexpr const char* QsoLogFileName = "QSOLOG.VEK";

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

// A prompt in light cyan and the answer typed in light blue.
std::string askLine(Context& ctx, std::string_view prompt) {
    ctx.screen.textColor(PcColour::LightCyan);
    ctx.screen.write(prompt);
    ctx.screen.textColor(PcColour::LightBlue);
    return ReadLine(ctx.screen, ctx.keys, Text255::Capacity);
}

// Builds the whole entry as one string of ten lines, each ended by CR LF, so that the caller can
// append it with a single write. The empty string after the time gives the blank line between the
// two halves.
std::string qsoEntry(const CalendarDate& date, const TimeOfDay& time, const std::string& name,
                     const std::string& callsign, const std::string& frequency,
                     const std::string& mailbox, const std::string& homeBbs) {
    const std::string rule(53, '=');
    std::string entry;
    for (const std::string& line :
         {rule,
          "Date : " + TwoDigits(date.month) + "/" + TwoDigits(date.day) + "/" +
              std::to_string(date.year),
          "Time : " + TwoDigits(time.hour) + ":" + TwoDigits(time.minute), std::string(),
          "Connected Station : " + name, "         Callsign : " + callsign,
          "        Frequency : " + frequency, "   Packet Mailbox : " + mailbox,
          "         Home BBS : " + homeBbs, rule}) {
        entry += line + "\r\n";
    }
    return entry;
}
} // namespace

// The pop-up is closed before the test for an empty quote, so both ways out leave it closed, and
// the echo of what is sent goes to the screen beneath it.
void EnterQuote(Context& ctx) {
    OpenPopup(ctx.screen, 5, 6, 70, 8, PopupFrameAttr, 2);
    ShowCursor(ctx.screen);
    const std::string quote = askLine(ctx, " Quote : ");
    ClosePopup(ctx.screen);
    if (quote.empty()) return;
    // The quote goes out with one space before it, so the rule is two longer to reach one column
    // past its end: "HELLO" makes a line of 6 characters between rules of 7.
    sendRule(ctx, quote.size() + 2);
    ctx.com.comWriteLine(ctx.port(), " " + quote);
    // No colour is set here: the echo takes the light green that sendRule left in force.
    ctx.screen.writeLn(" " + quote);
    sendRule(ctx, quote.size() + 2);
}

void QuickDisconnect(Context& ctx) {
    ComDriver& com = ctx.com;
    const std::uint8_t port = ctx.port();
    // Ctrl-C is the usual way out of a TNC's converse mode, so it has to go before the D commands;
    // sent after them, they could pass as text to the other station.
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
    // Any answer may be left empty and the entry is still written. The frequency alone keeps its
    // case as typed.
    const std::string name = UpperCase(askLine(ctx, " Name      : "));
    const std::string callsign = UpperCase(askLine(ctx, " Callsign  : "));
    const std::string frequency = askLine(ctx, " Frequency : ");
    const std::string mailbox = UpperCase(askLine(ctx, " Mailbox   : "));
    const std::string homeBbs = UpperCase(askLine(ctx, " Home BBS  : "));
    ClosePopup(ctx.screen);

    OutputFile file = OutputFile::open(QsoLogFileName, OutputFile::Mode::Append);
    if (!file.isOpen()) FatalIoError(file.error());
    // Date and time are read here, after the last answer, so the entry carries the time it was
    // stored and not the time the pop-up opened.
    const std::string entry =
        qsoEntry(ctx.today(), ctx.now(), name, callsign, frequency, mailbox, homeBbs);
    // Closing is checked as well as writing, since an error may show up only when the file is
    // closed.
    if (!file.write(entry) || !file.close()) FatalIoError(file.error());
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
