#include "app/received_data.h"

#include "files/recorders.h"
#include "present/tones.h"
#include "state/context.h"
#include "stations/connection_reports.h"
#include "stations/signalling.h"
#include "stations/string_alert.h"

namespace vektnc {

namespace {
constexpr std::uint8_t Bell = 7;
constexpr std::uint8_t CarriageReturn = 13;

// Reports count anywhere in the line, each time they appear. Both begin with the same three
// stars, which case does not change: a line without them, as nearly every line of traffic is
// (a monitored path's digipeaters carry one star each), needs no scan.
void scanReports(Context& ctx, std::string_view line) {
    constexpr std::string_view Stars = "***";
    static_assert(ConnectReport.starts_with(Stars) && DisconnectReport.starts_with(Stars));
    if (line.find(Stars) == std::string_view::npos) return;
    ForEachReportWindow(line, [&](std::string_view window) {
        if (window.starts_with(ConnectReport)) NoteConnectReport(ctx, window);
        if (window.starts_with(DisconnectReport)) NoteDisconnectReport(ctx);
    });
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
    RunStringAlert(ctx, state.receivedLine);
    scanReports(ctx, state.receivedLine);
    LogReceivedLine(ctx, state.receivedLine);
    if (state.recorders.counterOn) CountTransmission(ctx);
    state.receivedLine.clear();
}

} // namespace vektnc
