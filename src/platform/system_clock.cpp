/*
 * Reads the realtime clock for time and date but the monotonic clock for waits and elapsed time,
 * so that setting the system's time neither stretches nor shortens a delay.
 */
#include "platform/system_clock.h"

#include "platform/signal_events.h"

#include <cerrno>
#include <ctime>

namespace {
std::tm LocalNow(long& nanoseconds) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    std::tm tm{};
    localtime_r(&now.tv_sec, &tm);
    nanoseconds = now.tv_nsec;
    return tm;
}
} // namespace

TimeOfDay SystemClock::timeOfDay() {
    long ns = 0;
    const std::tm tm = LocalNow(ns);
    // Nanoseconds to hundredths, rounded down: 987654321 / 10000000 gives 98.
    return {static_cast<std::uint16_t>(tm.tm_hour), static_cast<std::uint16_t>(tm.tm_min),
            static_cast<std::uint16_t>(tm.tm_sec), static_cast<std::uint16_t>(ns / 10000000)};
}

CalendarDate SystemClock::date() {
    long ns = 0;
    const std::tm tm = LocalNow(ns);
    return {static_cast<std::uint16_t>(tm.tm_year + 1900),
            static_cast<std::uint16_t>(tm.tm_mon + 1), static_cast<std::uint16_t>(tm.tm_mday),
            static_cast<std::uint16_t>(tm.tm_wday)};
}

void SystemClock::delay(unsigned milliseconds) {
    timespec deadline{};
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    deadline.tv_sec += milliseconds / 1000;
    deadline.tv_nsec += static_cast<long>(milliseconds % 1000) * 1000000;
    // Both parts are below a second, so one carry is enough: 700000000 + 500000000 ns becomes one
    // more second and 200000000 ns. Without it clock_nanosleep would return EINVAL, which ends the
    // loop below with no wait.
    if (deadline.tv_nsec >= 1000000000) {
        ++deadline.tv_sec;
        deadline.tv_nsec -= 1000000000;
    }
    // To an absolute deadline, so that each interruption resumes the same wait.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR)
        SignalEvents::Handle();
}

std::int64_t SystemClock::monotonicMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}
