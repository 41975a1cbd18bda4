// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

namespace vektnc {

// A wake-up that another thread can give to one that sleeps in poll(): an eventfd that is
// readable from signal() until clear().

class WakeEvent {
public:
    WakeEvent();
    ~WakeEvent();
    WakeEvent(const WakeEvent&) = delete;
    WakeEvent& operator=(const WakeEvent&) = delete;

    int fd() const { return fd_; }
    void signal() const;
    void clear() const;

private:
    int fd_;
};

// Clears the wake-up behind a descriptor handed out by WakeEvent::fd().
void ClearWakeFd(int fd);

} // namespace vektnc
