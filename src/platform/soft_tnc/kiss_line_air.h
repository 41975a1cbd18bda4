// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The KISS air (kiss_air.h) over a real line to the KISS TNC: a TCP connection to a software
// modem's KISS port (kiss://HOST:PORT[/N]) or a serial KISS TNC here (kiss:DEVICE[@BAUD]),
// opened by the same code as any other line: the local line with its lock files, busy-port
// check and same-device reconnect, or a raw TCP connection. A TNC that goes leaves the links
// to their timers, as a silent channel would; it is opened again on a schedule, and given its
// parameters anew when it is back.

#include "platform/line/device_name.h"
#include "platform/line/line_device.h"
#include "platform/local_line/linux_serial_device.h"
#include "platform/network_line/network_connect.h"
#include "platform/soft_tnc/kiss_air.h"
#include "platform/soft_tnc/soft_air.h"
#include "platform/system/steady_time.h"

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace vektnc {

class KissLineAir : public SoftAir {
public:
    // Opens the line again: the same device, or the same site; null with `failure` when not.
    using Opener = std::function<std::unique_ptr<LineDevice>(OpenFailure& failure)>;
    // The wait before the next attempt after `failed` attempts in a row.
    using Schedule = std::function<std::int64_t(int failed)>;

    // Milliseconds on the clock the device runs the air by, for the requests, which carry no
    // time: the steady clock, or a test's.
    using MsClock = std::function<std::int64_t()>;

    // `name` is the device's name for the lost and back notices.
    KissLineAir(std::string name, unsigned kissPort, std::unique_ptr<LineDevice> line,
                Opener reopen, Schedule schedule, MsClock clock = SteadyMs);

    // kpc3::Air: the KISS air's, and what it has to send goes at once.
    void configure(const kpc3::AirSettings& settings) override;
    void registerCall(std::string_view call) override;
    void connect(const kpc3::Link& link, const std::vector<std::string>& via) override;
    void accept(const kpc3::Link& link) override { air().accept(link); }
    void refuse(const kpc3::Link& link) override;
    void disconnect(const kpc3::Link& link) override;
    void send(const kpc3::Link& link, std::string_view data) override;
    void sendUnproto(const kpc3::UnprotoFrame& frame) override;

    // SoftAir.
    void attach(kpc3::AirEvents& events) override { air_.attach(events); }
    std::vector<Watch> watches() const override;
    void ready(int fd, bool readable, bool writable, std::int64_t nowMs) override;
    void tick(std::int64_t nowMs) override;
    std::int64_t nextDeadline() const override;
    void holdReceived(bool held) override;
    // "*** Serial device NAME lost" and "... back", as for any line.
    std::optional<std::string> takeNotice() override;

    bool lineUp() const { return line_ != nullptr; }

private:
    void flush();
    void lose(std::int64_t nowMs);
    // Before each request: the air's time is now.
    KissAir& air() {
        air_.advanceTo(clock_());
        return air_;
    }

    std::string name_;
    KissAir air_;
    std::unique_ptr<LineDevice> line_;
    Opener reopen_;
    Schedule schedule_;
    int failed_ = 0;
    std::int64_t nextAttempt_ = -1;
    MsClock clock_;
    std::deque<std::string> notices_;
};

// The software TNC on the KISS TNC `device` names (kiss:// or kiss:), as a port's line; null,
// with `failure` telling why, when the TNC cannot be reached or its device cannot be opened.
std::unique_ptr<LineDevice> OpenKissTnc(const std::string& name, const DeviceName& device,
                                        const DevicePlaces& places, ModemLineControl modemLines,
                                        const NetworkTimeouts& network, OpenFailure& failure,
                                        int cancelFd);

} // namespace vektnc
