// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Virtual time: delay() returns at once and moves the clock on.

#include "platform/system/clock.h"

#include <cstdint>

namespace vektnc {

class FakeClock : public Clock {
public:
    FakeClock() { set(1997, 3, 7, 9, 5, 0); }

    // Local date and time at virtual time 0 plus what has elapsed since.
    void set(int year, int month, int day, int hour, int minute, int second, int hundredths = 0);

    TimeOfDay timeOfDay() override;
    CalendarDate date() override;
    void delay(unsigned milliseconds) override { nowMs_ += milliseconds; }
    std::int64_t monotonicMs() override { return nowMs_; }

    std::int64_t now() const { return nowMs_; }
    void advanceTo(std::int64_t ms) {
        if (ms > nowMs_) nowMs_ = ms;
    }
    void advance(std::int64_t ms) { nowMs_ += ms; }

private:
    std::int64_t nowMs_ = 0;
    std::int64_t epochMs_ = 0; // milliseconds since 1970-01-01 (as UTC) at virtual time 0
};

} // namespace vektnc
