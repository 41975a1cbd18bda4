#pragma once
// A local date and time of this machine's time zone (TZ) as UTC.

#include "platform/system/clock.h"

namespace vektnc {

struct DateTime {
    CalendarDate date;
    TimeOfDay time;
};

// The UTC moment of a local date and time, by the zone's rules for that day (summer time
// included); an hour that a change of the clocks skips or repeats is taken as the zone's C
// library takes it.
DateTime LocalToUtc(const DateTime& local);

} // namespace vektnc
