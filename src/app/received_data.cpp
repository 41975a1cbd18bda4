// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/received_data.h"

#include "alerts/signalling.h"
#include "alerts/string_alert.h"
#include "files/recorders.h"
#include "received/received_path.h"
#include "state/context.h"
#include "stations/connection_reports.h"
#include "tones/tones.h"

namespace vektnc {

namespace {
constexpr std::uint8_t Bell = 7;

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

class MainLoopReception : public ReceivedHandler {
public:
    PcColour colour(const Context& ctx) const override { return ctx.config.ReceivedColour; }

    bool signal(Context& ctx, std::uint8_t byte) override {
        if (byte == Bell) {
            if (!ctx.state.quiet) CQTones(ctx);
            return true;
        }
        if (byte == AttentionByte) PageAlert(ctx);
        if (byte == BeaconMarkerByte && ctx.state.vekMonitoring) StationFoundAlert(ctx);
        // The signalling bytes are never text.
        return false;
    }

    void line(Context& ctx, std::string_view text) override {
        RunStringAlert(ctx, text);
        scanReports(ctx, text);
        LogReceivedLine(ctx, text);
        if (ctx.state.recorders.counterOn) CountTransmission(ctx);
    }
};
} // namespace

void ProcessReceivedByte(Context& ctx, std::uint8_t byte) {
    MainLoopReception reception;
    TakeReceivedByte(ctx, byte, reception);
}

std::size_t TakeReceivedBytes(Context& ctx, std::size_t most) {
    if (ctx.reception != nullptr) return TakeReceived(ctx, most, *ctx.reception);
    MainLoopReception reception;
    return TakeReceived(ctx, most, reception);
}

} // namespace vektnc
