// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The AGW air over its TCP connection to the software modem (agw_air.h does the protocol), run
// by the software TNC's device. A modem that goes (killed, restarted, a peer that is no modem)
// leaves the TNC running: its links are told lost when the modem is back, which is tried again
// on the schedule of a TNC at another site; the operator reads "lost" and "back" notices as for
// such a TNC.

#include "platform/line/device_name.h"
#include "platform/network_line/network_connect.h"
#include "platform/soft_tnc/agw_air.h"
#include "platform/soft_tnc/soft_air.h"

#include <chrono>
#include <deque>
#include <functional>
#include <optional>
#include <string>

namespace vektnc {

class AgwModemAir : public SoftAir {
public:
    // The wait before the next attempt after `failed` attempts in a row.
    using Schedule = std::function<std::chrono::milliseconds(int failed)>;

    // `connected`: the connection the line was opened with; `name` is the device's name for
    // the notices.
    AgwModemAir(std::string name, NetworkAddress address, Socket connected, Schedule schedule,
                std::int64_t nowMs);

    // kpc3::Air: the protocol's.
    void configure(const kpc3::AirSettings& settings) override { air_.configure(settings); }
    void registerCall(std::string_view call) override { air_.registerCall(call); }
    void connect(const kpc3::Link& link, const std::vector<std::string>& via) override {
        air_.connect(link, via);
    }
    void accept(const kpc3::Link& link) override { air_.accept(link); }
    void refuse(const kpc3::Link& link) override { air_.refuse(link); }
    void disconnect(const kpc3::Link& link) override { air_.disconnect(link); }
    void send(const kpc3::Link& link, std::string_view data) override { air_.send(link, data); }
    void sendUnproto(const kpc3::UnprotoFrame& frame) override { air_.sendUnproto(frame); }

    // SoftAir.
    void attach(kpc3::AirEvents& events) override { air_.attach(events); }
    std::vector<Watch> watches() const override;
    void ready(int fd, bool readable, bool writable, std::int64_t nowMs) override;
    void tick(std::int64_t nowMs) override;
    std::int64_t nextDeadline() const override;
    // AGW has no way to hold the modem's data: what comes is taken.
    void holdReceived(bool) override {}

    // "*** Serial device NAME lost" and "... back", and what made a peer no modem.
    std::optional<std::string> takeNotice() override;

private:
    void lose(std::int64_t nowMs, const std::string& why);
    void flush(std::int64_t nowMs);

    std::string name_;
    NetworkAddress address_;
    Schedule schedule_;
    AgwAir air_;
    Socket socket_;
    int failed_ = 0;
    std::int64_t nextAttempt_ = -1;
    std::deque<std::string> notices_;
};

} // namespace vektnc
