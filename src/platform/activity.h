#pragma once

namespace vektnc {

// Sleeping while there is nothing to do: the main loop waits here until a key, a received byte
// or the timeout, whichever comes first.

class ActivityWait {
public:
    virtual ~ActivityWait() = default;
    virtual void waitForActivity(int timeoutMs) = 0;
};

} // namespace vektnc
