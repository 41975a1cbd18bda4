#include "core/context.h"
#include "screen/popup.h"
#include "screen/windows.h"
#include "stations/station_actions.h"
#include "stations/station_file.h"

#include <cerrno>

void AddStation(Context& ctx) {
    OpenPopup(ctx, 10, 6, 51, 9, PopupFrameAttr, 2);
    ctx.screen.clrScr();
    ShowCursor(ctx);
    const std::string callsign = UpperCase(StationPrompt(ctx, " Callsign : ", 9));
    if (callsign.empty()) return ClosePopup(ctx);
    const std::string name = StationPrompt(ctx, "     Name : ", 9);
    if (name.empty()) return ClosePopup(ctx);

    // The record as it will be stored: a longer callsign is cut, and the duplicate check looks
    // at what is stored, so that a cut callsign cannot slip in beside an equal one.
    const StationRecord added = StationRecord::Make(name, callsign);
    int error = 0;
    const std::optional<StationRecord> existing = FindStation(added.Callsign(), error);
    if (existing) {
        ClosePopup(ctx);
        return StationNotice(ctx, " " + existing->Callsign() + " Exists");
    }
    if (error == 0 || error == ENOENT) {
        RecordFile file = RecordFile::Open(StationFileName, StationRecordSize, true);
        error = file.isOpen() && file.Append(added.bytes.data()) && file.Close() ? 0 : file.error();
    }
    ClosePopup(ctx);
    if (error != 0) StationFileNotice(ctx, error);
}
