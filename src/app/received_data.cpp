#include "app/received_data.h"

#include "files/recorder_marks.h"
#include "files/recorders.h"
#include "present/tones.h"
#include "screen/line_input.h"
#include "screen/popup.h"
#include "screen/windows.h"
#include "state/context.h"
#include "stations/connection_reports.h"
#include "stations/signalling.h"

#include <string>

namespace vektnc {

namespace {
constexpr std::uint8_t Bell = 7;
constexpr std::uint8_t CarriageReturn = 13;

// Every position of the line where the alert text starts plays the tune once.
void runStringAlert(Context& ctx, std::string_view line) {
    const TerminalState& state = ctx.state;
    if (state.stringAlertText.empty()) return;
    const bool ignoreCase = state.stringAlertCase == 'N';
    const std::string text =
        ignoreCase ? UpperCase(state.stringAlertText) : state.stringAlertText.str();
    const std::string haystack = ignoreCase ? UpperCase(line) : std::string(line);
    for (std::size_t p = 0; p + text.size() <= haystack.size(); ++p) {
        if (haystack.compare(p, text.size(), text) == 0) CQTones(ctx);
    }
}

// Reports count anywhere in the line, each time they appear. Both begin with the same
// character: a line without it, as nearly every line of traffic is, needs no scan.
void scanReports(Context& ctx, std::string_view line) {
    static_assert(ConnectReport.front() == DisconnectReport.front());
    if (line.find(ConnectReport.front()) == std::string_view::npos) return;
    ForEachReportWindow(line, [&](std::string_view window) {
        if (window.starts_with(ConnectReport)) NoteConnectReport(ctx, window);
        if (window.starts_with(DisconnectReport)) NoteDisconnectReport(ctx);
    });
}

// Asks for the text and whether its case counts; an empty text leaves the alert off.
void armStringAlert(Context& ctx) {
    TerminalState& state = ctx.state;
    Screen& screen = ctx.screen;
    OpenPopup(ctx.screen, 5, 5, 60, 7, PopupFrameAttr, 2);
    screen.textColor(PcColour::LightCyan);
    screen.write(" Look For : ");
    screen.textColor(PcColour::LightBlue);
    state.stringAlertText = ReadLine(ctx.screen, ctx.keys, Text255::Capacity);
    if (!state.stringAlertText.empty()) {
        state.stringAlertOn = true;
        screen.clrScr();
        screen.textColor(PcColour::LightCyan);
        screen.write(" Case Sensitive ");
        WriteYesNoChoice(ctx.screen, "] ");
        screen.textColor(PcColour::LightBlue);
        state.stringAlertCase = static_cast<char>(ReadChoiceKey(ctx.keys, "NY"));
    }
    ClosePopup(ctx.screen);
}
} // namespace

void ProcessReceivedByte(Context& ctx, std::uint8_t byte) {
    TerminalState& state = ctx.state;
    state.lastReceivedByte = byte;
    if (byte == Bell && !state.quiet) CQTones(ctx);
    if (byte == AttentionByte) PageAlert(ctx);
    if (byte == BeaconMarkerByte && state.vekMonitoring) StationFoundAlert(ctx);
    // The signalling bytes are never text.
    if (byte == 0 || byte == BeaconMarkerByte || byte == AttentionByte) return;
    // The cell model only: what a station sends never reaches the user's terminal raw.
    ctx.screen.write(byte);
    state.receivedLine.push_back(static_cast<char>(byte));
    if (byte == CarriageReturn) ProcessReceivedLine(ctx);
}

void ProcessReceivedLine(Context& ctx) {
    TerminalState& state = ctx.state;
    if (state.stringAlertOn) runStringAlert(ctx, state.receivedLine);
    scanReports(ctx, state.receivedLine);
    LogReceivedLine(ctx, state.receivedLine);
    if (state.counterOn) CountTransmission(ctx);
    state.receivedLine.clear();
}

void ToggleStringAlert(Context& ctx) {
    if (ctx.state.stringAlertOn) {
        ctx.state.stringAlertOn = false;
    } else {
        armStringAlert(ctx);
    }
    // The mark shares its columns with the print mark and the line count; the one routine that
    // draws that field keeps a mark that is still on in sight.
    ShowRecorderMarks(ctx);
}

} // namespace vektnc
