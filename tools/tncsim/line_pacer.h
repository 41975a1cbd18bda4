// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The pace of one direction of a serial line: at N baud a byte (start bit, 8 data bits, stop
// bit) takes 10/N seconds, so 9600 baud carries 960 bytes a second. Time is given in
// microseconds from outside, so the pace runs the same under test as in the program.

#include <cstddef>
#include <cstdint>

namespace vektnc::tncsim {

class LinePacer {
public:
    // Baud 0: no pace, every byte goes at once.
    explicit LinePacer(int baud) : baud_(baud) {}

    // How many bytes the line can carry at `nowUs`; once that many are taken, none more until
    // nextUs().
    std::size_t available(std::int64_t nowUs);
    // `count` bytes (at most available()) went over the line.
    void used(std::size_t count) { count_ += static_cast<std::int64_t>(count); }
    // When the next byte can go; -1 without pace.
    std::int64_t nextUs() const { return baud_ > 0 ? byteStart(count_) : -1; }

private:
    std::int64_t byteStart(std::int64_t index) const;

    int baud_;
    std::int64_t anchorUs_ = 0; // when byte 0 of the current run started
    std::int64_t count_ = 0;    // bytes of the current run
};

} // namespace vektnc::tncsim
