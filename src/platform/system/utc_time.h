// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Local dates and times of this machine's time zone (TZ) as UTC.

#include "platform/system/clock.h"

namespace vektnc {

struct DateTime {
    CalendarDate date;
    TimeOfDay time;
};

// The machine's time zone, looked up once when the object is made (TZ, else /etc/localtime):
// converting many times costs no look-up each.
class LocalZone {
public:
    LocalZone();

    // The UTC moment of a local date and time, by the zone's rules for that day (summer time
    // included). A time that a change of the clocks skips is read with the offset before the
    // change (02:30 on the spring's day as 03:30 summer time); a time it repeats is the first.
    DateTime toUtc(const DateTime& local) const;
};

} // namespace vektnc
