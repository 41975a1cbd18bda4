#pragma once

namespace vektnc {

// Sleeping while there is nothing to do: the main loop waits here until a key, a received byte
// or the timeout, whichever comes first. Without `keys`, keys do not end the wait (they are
// held while the picture cannot be seen).

class ActivityWait {
public:
    virtual ~ActivityWait() = default;
    virtual void waitForActivity(int timeoutMs, bool keys = true) = 0;
};

} // namespace vektnc
