// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The software TNC as the line of a port: the bytes the terminal writes are what a KPC-3 would
// read on its serial line, and what it reads back is what a KPC-3 would send, flow control
// included (soft_tnc.h). A thread of the device's own waits on the air's descriptors and its
// timers, with no timeout while nothing is due, so an idle TNC costs nothing; the port's I/O
// thread sees a descriptor that is readable while the TNC has something to say.

#include "platform/events/wake_event.h"
#include "platform/line/line_device.h"
#include "platform/soft_tnc/soft_tnc.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace vektnc {

class SoftTncDevice : public LineDevice {
public:
    // Milliseconds on a clock that never goes back: the steady clock, or a test's.
    using MsClock = std::function<std::int64_t()>;

    // Takes over an air that is ready to be used; the settings kept in `file` come back first.
    SoftTncDevice(std::unique_ptr<SoftAir> air, TncSettingsFile file, kpc3::Options options = {},
                  MsClock clock = {});
    ~SoftTncDevice() override;
    SoftTncDevice(const SoftTncDevice&) = delete;
    SoftTncDevice& operator=(const SoftTncDevice&) = delete;

    int fd() const override { return readable_.fd(); }
    ssize_t read(std::uint8_t* bytes, std::size_t room) override;
    ssize_t write(const std::uint8_t* bytes, std::size_t count) override;
    bool wantsToWrite(bool waiting) const override;
    bool outputChanged() override;
    // The flow control the terminal honours tells how it is held; the speed is the TNC's.
    bool apply(const LineSettings& settings, FlowControl flow) override;
    // RTS low: the TNC keeps what it has to say.
    void setModemLines(bool dtr, bool rts) override;
    // Nothing waits on the way: what the terminal wrote is the air's already.
    void drainOutput(int) override {}
    // The air's notices (a modem lost and back).
    std::optional<std::string> takeNotice() override;

private:
    void run();
    // With lock_ held, after anything: the descriptor readable as the TNC has something to say
    // (or the terminal was let go), and the thread woken when its wait is no longer the one
    // (the thread itself looks again anyway).
    void publish(bool byThread = false);

    MsClock clock_;
    mutable std::mutex lock_; // guards what follows
    SoftTnc tnc_;
    bool released_ = false; // the terminal was let go, and the I/O thread has not looked yet
    bool stop_ = false;
    std::int64_t waitingUntil_ = -1;      // the thread's wait as it began
    std::vector<SoftAir::Watch> watched_; // and the descriptors it watches
    WakeEvent readable_;
    WakeEvent wake_;
    std::thread thread_; // last: starts when everything above is ready
};

} // namespace vektnc
