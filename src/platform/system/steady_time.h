// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The machine's steady clock in milliseconds, for deadlines that a change of the time of day
// must not move.

#include <chrono>
#include <cstdint>

namespace vektnc {

inline std::int64_t SteadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace vektnc
