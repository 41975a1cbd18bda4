// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/system/system_clock.h"

#include "platform/events/signal_events.h"

#include <ctime>
#include <poll.h>

namespace vektnc {

// The clock goes on past 2038: a 32-bit build asks for a 64-bit time_t (_TIME_BITS=64, set by
// CMakeLists.txt; glibc 2.34 and later).
static_assert(sizeof(std::time_t) == 8, "time_t must have 64 bits");

namespace {
std::int64_t monotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}
} // namespace

const std::tm& SystemClock::localNow(long& nanoseconds) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    if (now.tv_sec != brokenDownSecond_) {
        localtime_r(&now.tv_sec, &brokenDown_);
        brokenDownSecond_ = now.tv_sec;
    }
    nanoseconds = now.tv_nsec;
    return brokenDown_;
}

TimeOfDay SystemClock::timeOfDay() {
    long ns = 0;
    const std::tm& tm = localNow(ns);
    return {static_cast<std::uint16_t>(tm.tm_hour), static_cast<std::uint16_t>(tm.tm_min),
            static_cast<std::uint16_t>(tm.tm_sec), static_cast<std::uint16_t>(ns / 10000000)};
}

CalendarDate SystemClock::date() {
    long ns = 0;
    const std::tm& tm = localNow(ns);
    return {static_cast<std::uint16_t>(tm.tm_year + 1900),
            static_cast<std::uint16_t>(tm.tm_mon + 1), static_cast<std::uint16_t>(tm.tm_mday),
            static_cast<std::uint16_t>(tm.tm_wday)};
}

void SystemClock::delay(unsigned milliseconds) {
    const std::int64_t deadline = monotonicNs() + std::int64_t{milliseconds} * 1000000;
    // The wait watches the signal pipe rather than relying on being interrupted, since a
    // signal may be delivered to another thread.
    for (std::int64_t left; (left = deadline - monotonicNs()) > 0;) {
        pollfd wake{SignalEvents::WakeFd(), POLLIN, 0};
        const timespec timeout{static_cast<time_t>(left / 1000000000),
                               static_cast<long>(left % 1000000000)};
        if (ppoll(&wake, 1, &timeout, nullptr) != 0) SignalEvents::Handle();
    }
}

std::int64_t SystemClock::monotonicMs() {
    return monotonicNs() / 1000000;
}

} // namespace vektnc
