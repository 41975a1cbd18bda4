// SPDX-License-Identifier: GPL-2.0-or-later
#include "stations/station_list.h"

#include "platform/events/program_end.h"
#include "state/context.h"
#include "stations/station_file.h"

#include <cerrno>

namespace vektnc {

void ListStations(Context& ctx) {
    Screen& screen = ctx.screen;
    int error = 0;
    std::optional<StationReader> reader = StationReader::open(&error);
    if (!reader && error == ENOENT) {
        screen.writeLn("STATION.DAT file doesn't exist!");
        return;
    }
    // FatalIoError must not return, since the reader is used right below without another test.
    if (!reader) FatalIoError(error, ResolveFileName(StationFileName));
    StationRecord record;
    while (reader->next(record)) {
        std::string callsign = record.callsign();
        // Pads or cuts to exactly 9 characters, so the names line up: a callsign of 5 gets four
        // spaces.
        callsign.resize(9, ' ');
        screen.writeLn(callsign + record.name());
    }
    // The records read before the failure have already been listed by then.
    if (reader->failed()) FatalIoError(reader->error(), ResolveFileName(StationFileName));
}

} // namespace vektnc
