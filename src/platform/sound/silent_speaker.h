// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A speaker for a machine without sound: it plays nothing, but each tone and rest takes its
// time, so that everything paced by tones keeps its pace.

#include "platform/sound/speaker.h"
#include "platform/system/clock.h"

namespace vektnc {

class SilentSpeaker : public Speaker {
public:
    explicit SilentSpeaker(Clock& clock) : clock_(clock) {}
    void tone(unsigned, unsigned milliseconds) override { clock_.delay(milliseconds); }
    void silence(unsigned milliseconds) override { clock_.delay(milliseconds); }
    bool audible() override { return false; }

private:
    Clock& clock_;
};

} // namespace vektnc
