#include "stations/station_list.h"

#include "platform/process/program_end.h"
#include "state/context.h"
#include "stations/station_file.h"

namespace vektnc {

void ListStations(Context& ctx) {
    Screen& screen = ctx.screen;
    std::optional<StationReader> reader = StationReader::open();
    if (!reader) {
        screen.writeLn("STATION.DAT file doesn't exist!");
        return;
    }
    StationRecord record;
    while (reader->next(record)) {
        std::string callsign = record.callsign();
        callsign.resize(9, ' ');
        screen.writeLn(callsign + record.name());
    }
    if (reader->failed()) FatalIoError(reader->error());
}

} // namespace vektnc
