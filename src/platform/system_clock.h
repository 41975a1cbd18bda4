#pragma once
// The machine's clock: local date and time with hundredths, and waits that keep their length
// through signals (a resize repaints but does not cut a tone short) and end the program on a
// termination request.

#include "platform/clock.h"

class SystemClock : public Clock {
public:
    TimeOfDay timeOfDay() override;
    CalendarDate date() override;
    void delay(unsigned milliseconds) override;
    std::int64_t monotonicMs() override;
};
