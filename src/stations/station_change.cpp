#include "screen/popup.h"
#include "screen/windows.h"
#include "state/context.h"
#include "stations/station_actions.h"
#include "stations/station_file.h"

namespace vektnc {

void deleteStation(Context& ctx) {
    OpenPopup(ctx.screen, 10, 6, 51, 8, PopupFrameAttr, 2);
    ctx.screen.clrScr();
    ShowCursor(ctx.screen);
    const std::string callsign =
        UpperCase(stationPrompt(ctx, " Callsign to delete : ", PcColour::LightCyan));
    if (callsign.empty()) return ClosePopup(ctx.screen);
    // Every record of the callsign goes.
    const int error =
        rewriteStations([&](const StationRecord& record) -> std::optional<StationRecord> {
            if (record.Callsign() == callsign) return std::nullopt;
            return record;
        });
    ClosePopup(ctx.screen);
    if (error != 0) stationFileNotice(ctx, error);
}

void editStation(Context& ctx) {
    Screen& screen = ctx.screen;
    OpenPopup(ctx.screen, 10, 6, 51, 12, PopupFrameAttr, 2);
    screen.clrScr();
    ShowCursor(ctx.screen);
    const std::string callsign =
        UpperCase(stationPrompt(ctx, " Callsign to edit : ", PcColour::LightBlue));
    if (callsign.empty()) return ClosePopup(ctx.screen);
    int error = 0;
    const std::optional<StationRecord> old = findStation(callsign, error);
    if (!old) {
        ClosePopup(ctx.screen);
        if (error != 0) return stationFileNotice(ctx, error);
        return stationNotice(ctx, " " + callsign + " not found");
    }

    screen.textColor(PcColour::LightCyan);
    screen.write("      Now : ");
    screen.textColor(PcColour::White);
    screen.write(old->Name());
    screen.write("  ");
    screen.textColor(PcColour::Yellow);
    screen.writeLn(old->Callsign());
    const std::string name = stationPrompt(ctx, " New name : ", PcColour::LightBlue);
    const std::string newCallsign =
        UpperCase(stationPrompt(ctx, " New call : ", PcColour::LightBlue));
    if (name.empty() && newCallsign.empty()) return ClosePopup(ctx.screen);

    // What is left empty stays as it was.
    const StationRecord edited = StationRecord::make(
        name.empty() ? old->Name() : name, newCallsign.empty() ? old->Callsign() : newCallsign);
    if (edited.Callsign() != old->Callsign()) {
        const std::optional<StationRecord> existing = findStation(edited.Callsign(), error);
        if (existing || error != 0) {
            ClosePopup(ctx.screen);
            if (existing)
                return stationNotice(ctx,
                                     std::string(" ").append(existing->Callsign()) + " Exists");
            return stationFileNotice(ctx, error);
        }
    }
    // The first record of the callsign is the one that names the station; only it changes.
    bool changed = false;
    error = rewriteStations([&](const StationRecord& record) -> std::optional<StationRecord> {
        if (changed || record.Callsign() != old->Callsign()) return record;
        changed = true;
        return edited;
    });
    ClosePopup(ctx.screen);
    if (error != 0) stationFileNotice(ctx, error);
}

} // namespace vektnc
