// SPDX-License-Identifier: GPL-2.0-or-later
#include "line_pacer.h"

#include <limits>

namespace vektnc::tncsim {

namespace {
constexpr std::int64_t BitsUs = 10 * 1000000LL; // ten bits a byte, in microseconds per baud
// A run that fell behind by less than this catches up (the loop woke a little late); a line
// that was idle longer starts a new run, so idle time is no credit for a burst.
constexpr std::int64_t CatchUpUs = 5000;
} // namespace

std::int64_t LinePacer::byteStart(std::int64_t index) const {
    return anchorUs_ + (index * BitsUs + baud_ - 1) / baud_;
}

std::size_t LinePacer::available(std::int64_t nowUs) {
    if (baud_ <= 0) return std::numeric_limits<std::size_t>::max();
    if (byteStart(count_) < nowUs - CatchUpUs) {
        anchorUs_ = nowUs;
        count_ = 0;
    }
    if (byteStart(count_) > nowUs) return 0;
    const std::int64_t last = (nowUs - anchorUs_) * baud_ / BitsUs;
    return static_cast<std::size_t>(last - count_ + 1);
}

} // namespace vektnc::tncsim
