// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

namespace vektnc {

// Square-wave tones, played synchronously: each call returns when its time has passed.

class Speaker {
public:
    virtual ~Speaker() = default;
    virtual void tone(unsigned hertz, unsigned milliseconds) = 0;
    virtual void silence(unsigned milliseconds) = 0;
    // Whether tones are heard: false where no sound device opens (asking may open it).
    virtual bool audible() { return true; }
};

} // namespace vektnc
