// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

namespace vektnc {

// Sleeping while there is nothing to do: the main loop waits here until a key, a received byte
// or the timeout, whichever comes first. Without `keys`, keys do not end the wait (they are
// held while the picture cannot be seen). `watchFd`, when not -1, also ends the wait when it
// becomes readable (the serial line handed over to the sleeping thread).

class ActivityWait {
public:
    virtual ~ActivityWait() = default;
    virtual void waitForActivity(int timeoutMs, bool keys = true, int watchFd = -1) = 0;
};

} // namespace vektnc
