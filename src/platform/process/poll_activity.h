// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The main loop's sleep: poll() on the keyboard, the signals (a resize repaints, a termination
// request ends the program) and any wake-up descriptors registered, such as the eventfd the
// serial line signals when bytes arrive (WakeEvent). A wake-up descriptor is cleared
// (ClearWakeFd) when it fires. The first one registered hears the signals too
// (SignalEvents::AlsoWake), in the place of the signal pipe.

#include "platform/process/activity.h"
#include "platform/terminal/terminal_keyboard.h"

#include <poll.h>
#include <vector>

namespace vektnc {

class PollActivity : public ActivityWait {
public:
    explicit PollActivity(TerminalKeyboard& keyboard) : keyboard_(keyboard) {}
    ~PollActivity();
    PollActivity(const PollActivity&) = delete;
    PollActivity& operator=(const PollActivity&) = delete;

    void addWakeFd(int fd);
    void removeWakeFd(int fd);

    // Returns at the first key, received byte, signal or after timeoutMs (-1: no timeout).
    // Never sleeps past the moment a lone ESC becomes the Esc key.
    void waitForActivity(int timeoutMs, bool keys = true, int watchFd = -1) override;

private:
    TerminalKeyboard& keyboard_;
    std::vector<int> wakeFds_;
    std::vector<pollfd> fds_; // kept from one wait to the next
};

} // namespace vektnc
