// SPDX-License-Identifier: GPL-2.0-or-later
#include "stations/connection_reports.h"

#include "files/recorders.h"
#include "screen/windows.h"
#include "state/context.h"
#include "stations/station_database.h"
#include "text/text_case.h"

#include <string>

namespace vektnc {

namespace {
constexpr std::size_t ReportWindow = 25;
constexpr std::size_t CallsignStart = 17; // the 18th character of the window
} // namespace

void ForEachReportWindow(std::string_view line, const std::function<void(std::string_view)>& test) {
    const std::string upper = UpperCase(line);
    const std::string_view all(upper);
    for (std::size_t p = 0; p < all.size(); ++p) test(all.substr(p, ReportWindow));
}

void NoteConnectReport(Context& ctx, std::string_view window) {
    TerminalState& state = ctx.state;
    state.connection.connected = true;
    if (ctx.config.AutoLogging == 'Y' && !state.recorders.logOpen) ToggleLog(ctx);
    // The short form leaves out the window's last character, which is the line's carriage
    // return whenever the whole report fits.
    const std::string_view callsign =
        window.size() > CallsignStart ? window.substr(CallsignStart) : std::string_view{};
    state.connection.connectedCallLong = callsign;
    state.connection.connectedCallShort =
        callsign.substr(0, callsign.empty() ? 0 : callsign.size() - 1);
    LookupStation(ctx);
}

void NoteDisconnectReport(Context& ctx) {
    TerminalState& state = ctx.state;
    state.connection.connected = false;
    if (ctx.config.AutoLogging == 'Y' && state.recorders.logOpen) ToggleLog(ctx);
    WriteStatusField(ctx.screen, 56, 3, [&] { ctx.screen.clrEol(); });
    state.connection.stationName = "Unknown";
}

} // namespace vektnc
