// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The machine's clock: local date and time with hundredths, and waits that keep their length
// through signals (a resize repaints but does not cut a tone short) and end the program on a
// termination request.

#include "platform/system/clock.h"

#include <ctime>

namespace vektnc {

class SystemClock : public Clock {
public:
    TimeOfDay timeOfDay() override;
    CalendarDate date() override;
    void delay(unsigned milliseconds) override;
    std::int64_t monotonicMs() override;

private:
    // The main loop reads the time on every pass: the local time is broken down once a second.
    const std::tm& localNow(long& nanoseconds);
    std::time_t brokenDownSecond_ = -1;
    std::tm brokenDown_{};
};

} // namespace vektnc
