// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// An air for the software TNC (soft_tnc_device.h): the requests of kpc3::Air, and what the
// device needs to run it inside the line's I/O: the descriptors it waits on, their readiness,
// its timers. Everything is called under the device's lock, from whichever thread services the
// line; an air starts no threads of its own. Time is milliseconds on the steady clock.

#include "kpc3/air.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vektnc {

class SoftAir : public kpc3::Air {
public:
    struct Watch {
        int fd;
        bool write; // wait for room to write as well as for input
    };

    // Where the air's events go; given once, before any other call.
    virtual void attach(kpc3::AirEvents& events) = 0;
    // The descriptors to wait on now (they may change after any call).
    virtual std::vector<Watch> watches() const = 0;
    // One of them is ready; `readable` also when it hung up or failed (a read tells which).
    virtual void ready(int fd, bool readable, bool writable, std::int64_t nowMs) = 0;
    // Runs what is due; nextDeadline() tells when that is next (-1: nothing waits for time).
    virtual void tick(std::int64_t nowMs) = 0;
    virtual std::int64_t nextDeadline() const = 0;
    // The terminal is not taking what the TNC gives it: a link layer tells its peers it is
    // busy (RNR) until it is released.
    virtual void holdReceived(bool held) = 0;
    // A notice for the operator about the air itself (a modem lost and back), one at a time.
    virtual std::optional<std::string> takeNotice() { return std::nullopt; }
};

} // namespace vektnc
