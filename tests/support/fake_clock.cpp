// SPDX-License-Identifier: GPL-2.0-or-later
#include "fake_clock.h"

#include <ctime>

namespace vektnc {

namespace {
// Days from 1970-01-01 to the given civil date (proleptic Gregorian).
std::int64_t daysFromCivil(int y, int m, int d) {
    // January and February count as the end of the year before, which puts the leap day last.
    y -= m <= 2;
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = y - era * 400;
    const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // For 1997-03-07, era is 4, yoe 397, doy 6 and doe 145007, so 584388 + 145007 - 719468 gives
    // day 9927.
    return static_cast<std::int64_t>(era) * 146097 + doe - 719468;
}

std::tm broken(std::int64_t ms) {
    const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    std::tm tm{};
    gmtime_r(&seconds, &tm);
    return tm;
}
} // namespace

void FakeClock::set(int year, int month, int day, int hour, int minute, int second,
                    int hundredths) {
    const std::int64_t days = daysFromCivil(year, month, day);
    // Taking off nowMs_ makes the clock show the given time at the moment of this call, even when
    // virtual time has already run: set to 9:05 at 2000 ms, it reads 9:05 then, and 9:06 at 62000
    // ms.
    epochMs_ =
        ((days * 24 + hour) * 60 + minute) * 60000 + second * 1000 + hundredths * 10 - nowMs_;
}

TimeOfDay FakeClock::timeOfDay() {
    const std::int64_t ms = epochMs_ + nowMs_;
    const std::tm tm = broken(ms);
    return {static_cast<std::uint16_t>(tm.tm_hour), static_cast<std::uint16_t>(tm.tm_min),
            static_cast<std::uint16_t>(tm.tm_sec), static_cast<std::uint16_t>((ms % 1000) / 10)};
}

CalendarDate FakeClock::date() {
    const std::tm tm = broken(epochMs_ + nowMs_);
    return {static_cast<std::uint16_t>(tm.tm_year + 1900),
            static_cast<std::uint16_t>(tm.tm_mon + 1), static_cast<std::uint16_t>(tm.tm_mday),
            static_cast<std::uint16_t>(tm.tm_wday)};
}

} // namespace vektnc
