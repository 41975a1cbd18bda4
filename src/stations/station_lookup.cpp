// SPDX-License-Identifier: GPL-2.0-or-later
#include "stations/station_database.h"

#include "platform/filesystem/regular_file.h"
#include "screen/popup.h"
#include "screen/windows.h"
#include "state/context.h"
#include "stations/station_file.h"

namespace vektnc {

namespace {
constexpr int StationFieldColumn = 56, StationFieldRow = 3;

// Why the file cannot be read, in the notice: a missing or unreadable file asks for stations
// to be added; something else in its place (a folder, a FIFO, a device) is named, since adding
// stations cannot mend it.
void cannotReadNotice(Context& ctx, int openError) {
    OpenPopup(ctx.screen, 5, 5, 57, 7, PopupFrameAttr, 2);
    ctx.screen.textColor(PcColour::Yellow);
    if (openError == EISDIR) {
        ctx.screen.write(" STATION.DAT is a folder, not a file of stations.");
    } else if (openError == NotRegularFileError) {
        ctx.screen.write(" STATION.DAT is a FIFO or a device, not a file.");
    } else {
        ctx.screen.write(" Please make use of ADD STATIONS in the Mini Menu.");
    }
    ctx.delay(6000);
    ClosePopup(ctx.screen);
}
} // namespace

void LookupStation(Context& ctx) {
    TerminalState& state = ctx.state;
    int openError = 0;
    std::optional<StationReader> reader = StationReader::open(&openError);
    std::optional<StationRecord> match;
    StationRecord record;
    while (reader && !match && reader->next(record)) {
        const std::string callsign = record.callsign();
        if (callsign == state.connection.connectedCallShort.view() ||
            callsign == state.connection.connectedCallLong.view()) {
            match = record;
        }
    }
    // A file that cannot be read names no one: the station shown before stays.
    if (!reader || reader->failed()) {
        cannotReadNotice(ctx, openError);
        return;
    }
    if (match) {
        state.connection.stationName = match->name();
        state.connection.stationCallsign = match->callsign();
    } else {
        state.connection.stationName = "<Unknown>";
        state.connection.stationCallsign = state.connection.connectedCallShort.view();
    }
    WriteStatusField(ctx.screen, StationFieldColumn, StationFieldRow, [&] {
        ctx.screen.textColor(PcColour::White);
        ctx.screen.write(state.connection.stationName);
        ctx.screen.write("  ");
        ctx.screen.textColor(PcColour::Yellow);
        ctx.screen.write(state.connection.stationCallsign);
        ctx.screen.write("  ");
        ctx.screen.clrEol();
    });
}

} // namespace vektnc
