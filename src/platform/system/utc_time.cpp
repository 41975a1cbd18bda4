/*
 * Turns local calendar fields into a time_t through mktime, then breaks that moment down again as
 * UTC.
 */
#include "platform/system/utc_time.h"

#include <ctime>

namespace vektnc {

DateTime LocalToUtc(const DateTime& local) {
    std::tm broken{};
    broken.tm_year = local.date.year - 1900;
    broken.tm_mon = local.date.month - 1;
    broken.tm_mday = local.date.day;
    broken.tm_hour = local.time.hour;
    broken.tm_min = local.time.minute;
    broken.tm_sec = local.time.second;
    // A negative value makes mktime work out whether summer time applies; 0 would read every time
    // as standard time.
    broken.tm_isdst = -1;
    const std::time_t moment = std::mktime(&broken);
    std::tm utc{};
    gmtime_r(&moment, &utc);
    // The weekday is that of the UTC day, which may differ from the local one.
    return {{static_cast<std::uint16_t>(utc.tm_year + 1900),
             static_cast<std::uint16_t>(utc.tm_mon + 1), static_cast<std::uint16_t>(utc.tm_mday),
             static_cast<std::uint16_t>(utc.tm_wday)},
            {static_cast<std::uint16_t>(utc.tm_hour), static_cast<std::uint16_t>(utc.tm_min),
             static_cast<std::uint16_t>(utc.tm_sec), 0}};
}

} // namespace vektnc
