// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The local time the TNC tests' clocks stand at: 01/09/88 08:25:15, as a heard list shows it.

#include <ctime>

namespace vektnc {

inline std::tm FixedTime() {
    std::tm tm{};
    tm.tm_year = 88;
    tm.tm_mon = 0;
    tm.tm_mday = 9;
    tm.tm_hour = 8;
    tm.tm_min = 25;
    tm.tm_sec = 15;
    return tm;
}

} // namespace vektnc
