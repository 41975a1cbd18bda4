// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/system/utc_time.h"

#include <ctime>

namespace vektnc {

namespace {
constexpr long long SecondsADay = 86400;

// Days from 1970-01-01 to the date of the proleptic Gregorian calendar.
long long daysFromCivil(long long year, unsigned month, unsigned day) {
    year -= month <= 2 ? 1 : 0;
    const long long era = (year >= 0 ? year : year - 399) / 400;
    const unsigned yearOfEra = static_cast<unsigned>(year - era * 400);
    const unsigned dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + static_cast<long long>(dayOfEra) - 719468;
}

// The zone's offset from UTC, in seconds east, at a moment. localtime_r, unlike mktime, does
// not look the zone up again on every call.
long long offsetAt(long long moment) {
    const std::time_t time = static_cast<std::time_t>(moment);
    std::tm local{};
    localtime_r(&time, &local);
    return local.tm_gmtoff;
}
} // namespace

LocalZone::LocalZone() {
    tzset();
}

DateTime LocalZone::toUtc(const DateTime& local) const {
    // The local time read as if it were UTC; the moment is that less the offset in force then.
    const long long asUtc =
        daysFromCivil(local.date.year, local.date.month, local.date.day) * SecondsADay +
        local.time.hour * 3600LL + local.time.minute * 60LL + local.time.second;
    // The offsets a day before and a day after: the same but near a change of the clocks.
    const long long before = offsetAt(asUtc - SecondsADay), after = offsetAt(asUtc + SecondsADay);
    const long long early = asUtc - before, late = asUtc - after;
    long long moment = early;
    if (before != after) {
        // Both hold in a repeated hour (the first is the earlier), neither in a skipped one.
        const bool earlyHolds = offsetAt(early) == before, lateHolds = offsetAt(late) == after;
        if (earlyHolds && lateHolds) {
            moment = early < late ? early : late;
        } else if (lateHolds) {
            moment = late;
        }
    }
    const std::time_t time = static_cast<std::time_t>(moment);
    std::tm utc{};
    gmtime_r(&time, &utc);
    return {{static_cast<std::uint16_t>(utc.tm_year + 1900),
             static_cast<std::uint16_t>(utc.tm_mon + 1), static_cast<std::uint16_t>(utc.tm_mday),
             static_cast<std::uint16_t>(utc.tm_wday)},
            {static_cast<std::uint16_t>(utc.tm_hour), static_cast<std::uint16_t>(utc.tm_min),
             static_cast<std::uint16_t>(utc.tm_sec), 0}};
}

} // namespace vektnc
