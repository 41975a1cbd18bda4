// SPDX-License-Identifier: GPL-2.0-or-later
#include "screen/popup.h"
#include "screen/windows.h"
#include "state/context.h"
#include "stations/station_actions.h"
#include "stations/station_file.h"
#include "text/text_case.h"

namespace vektnc {

// The typed callsign is upper-cased and compared whole with the stored one, so part of a callsign
// deletes nothing. A callsign that no record holds leaves the same records in the file and gives
// no notice.
void DeleteStation(Context& ctx) {
    OpenPopup(ctx.screen, 10, 6, 51, 8, PopupFrameAttr, 2);
    ctx.screen.clrScr();
    ShowCursor(ctx.screen);
    const std::string callsign =
        UpperCase(StationPrompt(ctx, " Callsign to delete : ", PcColour::LightCyan));
    if (callsign.empty()) return ClosePopup(ctx.screen);
    // Every record of the callsign goes.
    const int error =
        RewriteStations([&](const StationRecord& record) -> std::optional<StationRecord> {
            if (record.callsign() == callsign) return std::nullopt;
            return record;
        });
    // The pop-up comes down before the error is looked at, because StationFileNotice opens one of
    // its own.
    ClosePopup(ctx.screen);
    if (error != 0) StationFileNotice(ctx, error);
}

// Works in three steps: find the record, ask for the new values, then rewrite the file with the
// edited record in the old one's place. Until RewriteStations is called nothing on disk has
// changed, so each earlier return leaves the file alone.
void EditStation(Context& ctx) {
    Screen& screen = ctx.screen;
    OpenPopup(ctx.screen, 10, 6, 51, 12, PopupFrameAttr, 2);
    screen.clrScr();
    ShowCursor(ctx.screen);
    const std::string callsign =
        UpperCase(StationPrompt(ctx, " Callsign to edit : ", PcColour::LightBlue));
    if (callsign.empty()) return ClosePopup(ctx.screen);
    int error = 0;
    const std::optional<StationRecord> old = FindStation(callsign, error);
    if (!old) {
        ClosePopup(ctx.screen);
        // FindStation returns nothing both for a failed read and for an unknown callsign; only the
        // error number tells them apart.
        if (error != 0) return StationFileNotice(ctx, error);
        return StationNotice(ctx, " " + callsign + " not found");
    }

    screen.textColor(PcColour::LightCyan);
    screen.write("      Now : ");
    screen.textColor(PcColour::White);
    screen.write(old->name());
    screen.write("  ");
    screen.textColor(PcColour::Yellow);
    screen.writeLn(old->callsign());
    const std::string name = StationPrompt(ctx, " New name : ", PcColour::LightBlue);
    const std::string newCallsign =
        UpperCase(StationPrompt(ctx, " New call : ", PcColour::LightBlue));
    if (name.empty() && newCallsign.empty()) return ClosePopup(ctx.screen);

    // What is left empty stays as it was.
    const StationRecord edited = StationRecord::make(
        name.empty() ? old->name() : name, newCallsign.empty() ? old->callsign() : newCallsign);
    // The duplicate check runs only when the stored callsign changes. With a new name alone, the
    // search would find the record being edited and refuse it as existing.
    if (edited.callsign() != old->callsign()) {
        const std::optional<StationRecord> existing = FindStation(edited.callsign(), error);
        // A read error stops the edit too, since a file not read to its end cannot show that the
        // new callsign is free.
        if (existing || error != 0) {
            ClosePopup(ctx.screen);
            if (existing)
                return StationNotice(ctx,
                                     std::string(" ").append(existing->callsign()) + " Exists");
            return StationFileNotice(ctx, error);
        }
    }
    // The first record of the callsign is the one that names the station; only it changes.
    bool changed = false;
    error = RewriteStations([&](const StationRecord& record) -> std::optional<StationRecord> {
        // The flag limits the edit to one record: if two share the callsign, the first is replaced
        // and the second is copied as it is. Both this pass and FindStation read in file order, so
        // the first match here is the record shown to the operator.
        if (changed || record.callsign() != old->callsign()) return record;
        changed = true;
        return edited;
    });
    ClosePopup(ctx.screen);
    if (error != 0) StationFileNotice(ctx, error);
}

} // namespace vektnc
