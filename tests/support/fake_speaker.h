// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A speaker that records every tone and rest with its virtual start time.

#include "fake_clock.h"
#include "platform/sound/speaker.h"

#include <cstdint>
#include <vector>

namespace vektnc {

struct ToneRecord {
    std::int64_t startMs;
    unsigned hertz; // 0 for a rest
    unsigned milliseconds;
    friend bool operator==(const ToneRecord&, const ToneRecord&) = default;
};

class FakeSpeaker : public Speaker {
public:
    explicit FakeSpeaker(FakeClock& clock) : clock_(clock) {}
    void tone(unsigned hertz, unsigned milliseconds) override { record(hertz, milliseconds); }
    void silence(unsigned milliseconds) override { record(0, milliseconds); }
    bool audible() override { return heard; }
    bool heard = true; // false: a machine without a sound device
    const std::vector<ToneRecord>& played() const { return played_; }
    void clear() { played_.clear(); }

private:
    void record(unsigned hertz, unsigned milliseconds) {
        played_.push_back({clock_.now(), hertz, milliseconds});
        clock_.advance(milliseconds);
    }
    FakeClock& clock_;
    std::vector<ToneRecord> played_;
};

} // namespace vektnc
