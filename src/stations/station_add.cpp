// SPDX-License-Identifier: GPL-2.0-or-later
#include "screen/popup.h"
#include "screen/windows.h"
#include "state/context.h"
#include "stations/station_actions.h"
#include "stations/station_file.h"
#include "text/text_case.h"

#include <cerrno>

namespace vektnc {

void AddStation(Context& ctx) {
    OpenPopup(ctx.screen, 10, 6, 51, 9, PopupFrameAttr, 2);
    ctx.screen.clrScr();
    ShowCursor(ctx.screen);
    const std::string callsign = UpperCase(StationPrompt(ctx, " Callsign : ", PcColour::LightBlue));
    if (callsign.empty()) return ClosePopup(ctx.screen);
    const std::string name = StationPrompt(ctx, "     Name : ", PcColour::LightBlue);
    if (name.empty()) return ClosePopup(ctx.screen);

    // The record as it will be stored: a longer callsign is cut, and the duplicate check looks
    // at what is stored, so that a cut callsign cannot slip in beside an equal one.
    const StationRecord added = StationRecord::make(name, callsign);
    int error = 0;
    const std::optional<StationRecord> existing = FindStation(added.callsign(), error);
    if (existing) {
        ClosePopup(ctx.screen);
        return StationNotice(ctx, std::string(" ").append(existing->callsign()) + " Exists");
    }
    if (error == 0 || error == ENOENT) {
        RecordFile file = RecordFile::open(StationFileName, StationRecordSize, true);
        error = file.isOpen() && file.append(added.bytes.data()) && file.close() ? 0 : file.error();
    }
    ClosePopup(ctx.screen);
    if (error != 0) StationFileNotice(ctx, error);
}

} // namespace vektnc
