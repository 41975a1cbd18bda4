// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/process/poll_activity.h"

#include "platform/events/signal_events.h"
#include "platform/events/wake_event.h"

#include <algorithm>
#include <poll.h>

namespace vektnc {

PollActivity::~PollActivity() {
    SignalEvents::AlsoWake(-1);
}

void PollActivity::addWakeFd(int fd) {
    wakeFds_.push_back(fd);
    SignalEvents::AlsoWake(wakeFds_.front());
}

void PollActivity::removeWakeFd(int fd) {
    std::erase(wakeFds_, fd);
    SignalEvents::AlsoWake(wakeFds_.empty() ? -1 : wakeFds_.front());
}

void PollActivity::waitForActivity(int timeoutMs, bool keys, int watchFd) {
    const int decision = keys ? keyboard_.msUntilDecision() : -1;
    const int timeout = decision < 0    ? timeoutMs
                        : timeoutMs < 0 ? decision
                                        : std::min(timeoutMs, decision);
    // With a wake-up descriptor the signals signal it too, and the pipe need not be watched:
    // one descriptor less in every sleep.
    const bool signalsWake = !wakeFds_.empty();
    if (signalsWake && SignalEvents::Pending()) {
        SignalEvents::Handle();
        return;
    }
    std::vector<pollfd>& fds = fds_;
    fds.clear();
    fds.push_back({keys ? keyboard_.fd() : -1, POLLIN, 0});
    fds.push_back({signalsWake ? -1 : SignalEvents::WakeFd(), POLLIN, 0});
    fds.push_back({watchFd, POLLIN, 0}); // its bytes are read by whoever handed it over
    for (int fd : wakeFds_) fds.push_back({fd, POLLIN, 0});
    const int ready = poll(fds.data(), fds.size(), timeout);
    if (ready < 0) {
        SignalEvents::Handle(); // interrupted by a signal
        return;
    }
    // The poll has just looked at the keyboard, also when it timed out: the next look may wait
    // a little.
    if (fds[0].revents)
        keyboard_.noteInput();
    else if (keys)
        keyboard_.noteNoInput();
    if (ready == 0) return;
    for (std::size_t i = 3; i < fds.size(); ++i) {
        if (fds[i].revents & POLLIN) ClearWakeFd(fds[i].fd);
    }
    if (fds[1].revents || (signalsWake && SignalEvents::Pending())) SignalEvents::Handle();
}

} // namespace vektnc
