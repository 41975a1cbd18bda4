// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Time of day, date and millisecond waits.

#include <cstdint>

namespace vektnc {

struct TimeOfDay {
    std::uint16_t hour = 0, minute = 0, second = 0, hundredths = 0;
};

struct CalendarDate {
    std::uint16_t year = 1997;
    std::uint16_t month = 1, day = 1;
    std::uint16_t dayOfWeek = 0; // 0 Sunday .. 6 Saturday
};

class Clock {
public:
    virtual ~Clock() = default;
    virtual TimeOfDay timeOfDay() = 0;
    virtual CalendarDate date() = 0;
    virtual void delay(unsigned milliseconds) = 0;
    // Milliseconds on a clock that never goes back; for pacing and timeouts.
    virtual std::int64_t monotonicMs() = 0;
};

} // namespace vektnc
