#include "stations/station_database.h"

#include "core/context.h"
#include "screen/popup.h"
#include "screen/windows.h"
#include "stations/station_file.h"

namespace {
constexpr int StationFieldColumn = 56, StationFieldRow = 3;

void AddStationsNotice(Context& ctx) {
    OpenPopup(ctx, 5, 5, 57, 7, PopupFrameAttr, 2);
    ctx.screen.textColor(14);
    ctx.screen.write(" Please make use of ADD STATIONS in the Mini Menu.");
    ctx.Delay(6000);
    ClosePopup(ctx);
}
} // namespace

void LookupStation(Context& ctx) {
    TerminalState& state = ctx.state;
    std::optional<StationReader> reader = StationReader::Open();
    std::optional<StationRecord> match;
    StationRecord record;
    while (reader && !match && reader->Next(record)) {
        const std::string callsign = record.Callsign();
        if (callsign == state.connectedCallShort.view() ||
            callsign == state.connectedCallLong.view()) {
            match = record;
        }
    }
    // A file that cannot be read names no one: the station shown before stays.
    if (!reader || reader->failed()) {
        AddStationsNotice(ctx);
        return;
    }
    if (match) {
        state.stationName = match->Name();
        state.stationCallsign = match->Callsign();
    } else {
        state.stationName = "<Unknown>";
        state.stationCallsign = state.connectedCallShort.view();
    }
    WriteStatusField(ctx, StationFieldColumn, StationFieldRow, [&] {
        ctx.screen.textColor(15);
        ctx.screen.write(state.stationName);
        ctx.screen.write("  ");
        ctx.screen.textColor(14);
        ctx.screen.write(state.stationCallsign);
        ctx.screen.write("  ");
        ctx.screen.clrEol();
    });
}
