// SPDX-License-Identifier: GPL-2.0-or-later
// The AGW air over a real connection to a fake modem: what a peer that goes, or is no modem,
// makes of it (notices, a new connection on the schedule, the links told lost when back).

#include "agw_wire.h"
#include "fake_agw_server.h"
#include "platform/soft_tnc/agw_modem_air.h"
#include "platform/system/steady_time.h"

#include <gtest/gtest.h>

#include <poll.h>

#include <chrono>
#include <mutex>

namespace vektnc {
namespace {

// Records just what the test below waits for and compares. Data, heard frames and counts are left
// out, so they can't disturb the number of lines or the last one.
class Events : public kpc3::AirEvents {
public:
    std::vector<std::string> lines;
    void registered(std::string_view call, bool ok) override {
        lines.push_back("registered " + std::string(call) + (ok ? " ok" : " refused"));
    }
    void linkUp(const kpc3::Link& link) override { lines.push_back("up " + link.remote); }
    void linkDown(const kpc3::Link& link, kpc3::LinkEnd why) override {
        lines.push_back("down " + link.remote + (why == kpc3::LinkEnd::Lost ? " lost" : ""));
    }
    void incoming(const kpc3::Link& link, const kpc3::Path&) override {
        lines.push_back("incoming " + link.remote);
    }
    void received(const kpc3::Link&, std::string_view) override {}
    void heard(const kpc3::HeardFrame&) override {}
    void outstanding(const kpc3::Link&, int) override {}
};

// Runs the air as the device does, until `done` holds or `ms` have passed.
bool runAir(AgwModemAir& air, const std::function<bool()>& done, int ms = 5000) {
    const std::int64_t end = SteadyMs() + ms;
    // The condition is checked before the time, so one that already holds succeeds without
    // polling. It runs once a turn and may collect things as it goes, as the notice tests do.
    while (!done()) {
        const std::int64_t now = SteadyMs();
        if (now >= end) return false;
        // Built anew each turn, because the air's descriptors change when it loses a connection
        // and opens another.
        std::vector<pollfd> fds;
        for (const SoftAir::Watch& watch : air.watches())
            fds.push_back({watch.fd, static_cast<short>(POLLIN | (watch.write ? POLLOUT : 0)), 0});
        const std::int64_t deadline = air.nextDeadline();
        // At most 20 ms, so that a condition outside these descriptors, such as the server's
        // connection count, is soon looked at again. A deadline 5 ms away gives 5, one already
        // past gives 0, and -1 leaves the 20.
        int wait = 20;
        if (deadline >= 0) wait = static_cast<int>(std::clamp<std::int64_t>(deadline - now, 0, 20));
        ::poll(fds.data(), fds.size(), wait);
        // A hang-up or error is passed on as readable, so that the air gets to notice the end of
        // the connection.
        for (const pollfd& fd : fds)
            if (fd.revents != 0)
                air.ready(fd.fd, (fd.revents & (POLLIN | POLLHUP | POLLERR)) != 0,
                          (fd.revents & POLLOUT) != 0, SteadyMs());
        // Runs even when no descriptor was ready, since time-outs and new connection attempts
        // depend on time alone.
        air.tick(SteadyMs());
    }
    return true;
}

struct Air {
    explicit Air(int port, Events& events) {
        address = {"127.0.0.1", static_cast<std::uint16_t>(port),
                   "127.0.0.1:" + std::to_string(port)};
        OpenFailure failure;
        // The first connection is made here and handed to the air, which owns it from then on.
        // EXPECT is used because a fatal assertion can't stand in a constructor.
        Socket socket = ConnectToSite(address, NetworkTimeouts{}, failure);
        EXPECT_TRUE(socket) << failure.reason;
        // The lambda gives the wait before another attempt: 50 ms with no failures, 100 after one,
        // 200 after two or more. That keeps reconnecting well within runAir's time limit.
        air = std::make_unique<AgwModemAir>(
            "agw://127.0.0.1:" + std::to_string(port), address, std::move(socket),
            [](int failed) { return std::chrono::milliseconds(50 << std::min(failed, 2)); },
            SteadyMs());
        // The sink goes in before the call is registered, so that the answer has somewhere to go.
        air->attach(events);
        air->registerCall("N0CALL");
    }
    std::vector<std::string> notices() {
        // Taking a notice removes it, so callers that need several must gather them over repeated
        // calls.
        std::vector<std::string> all;
        while (std::optional<std::string> notice = air->takeNotice()) all.push_back(*notice);
        return all;
    }
    NetworkAddress address;
    std::unique_ptr<AgwModemAir> air;
};

TEST(AgwModemAir, AModemThatGoesIsToldAndItsLinksLostWhenItIsBack) {
    std::mutex lock;
    int served = 0;
    FakeAgwServer server([&](int fd, const std::atomic<bool>& stop) {
        // Numbers the connections from 1. The lock is held for the count alone and not while the
        // connection is served.
        const int connection = [&] {
            std::lock_guard guard(lock);
            return ++served;
        }();
        // Registration and raw monitoring asked; the first connection carries a link, then ends.
        ReadSome(fd, 2 * AgwHeaderSize, stop);
        WriteAll(fd, AgwWire('X', "N0CALL", "", "\x01"));
        if (connection == 1) {
            WriteAll(fd, AgwWire('C', "N0KN-1", "N0CALL", "*** CONNECTED To Station N0KN-1\r"));
            return;
        }
        // Stays on the connection instead of returning, because returning is what ends the first
        // one.
        ReadSome(fd, 1, stop, 60000);
    });
    Events events;
    Air air(server.port(), events);
    const std::string name = "agw://127.0.0.1:" + std::to_string(server.port());
    ASSERT_TRUE(runAir(*air.air, [&] { return events.lines.size() >= 2; }));
    EXPECT_EQ(events.lines, (std::vector<std::string>{"registered N0CALL ok", "incoming N0KN-1"}));
    std::vector<std::string> notices;
    // Notices are gathered inside the condition, since "lost" and "back" come in different turns,
    // with the wait for the new connection between them.
    ASSERT_TRUE(runAir(*air.air, [&] {
        for (const std::string& n : air.notices()) notices.push_back(n);
        return notices.size() >= 2;
    }));
    EXPECT_EQ(notices, (std::vector<std::string>{"*** Serial device " + name + " lost",
                                                 "*** Serial device " + name + " back"}));
    // A separate wait: the link is told lost once the modem is back, not when the connection ends.
    ASSERT_TRUE(runAir(*air.air, [&] { return events.lines.back() == "down N0KN-1 lost"; }))
        << events.lines.back();
    EXPECT_TRUE(runAir(*air.air, [&] { return server.connections() == 2; }));
}

} // namespace
} // namespace vektnc

namespace vektnc {
namespace {

TEST(AgwModemAir, APeerThatIsNoModemIsNamedAndDropped) {
    struct Case {
        const char* name;
        std::string sent;
        std::string notice;
    };
    std::string huge = AgwWire('D', "N0KN-1", "N0CALL");
    // Replaces the length at offset 28. Low byte first, 00 00 00 40 is 0x40000000, or 1073741824.
    // The count of 4 is needed because the literal starts with a NUL.
    huge.replace(28, 4, "\x00\x00\x00\x40", 4);
    const std::vector<Case> cases = {
        {"huge length", huge, "announced a frame of 1073741824 bytes"},
        {"unknown kind", AgwWire('Z', "", ""), "sent a frame of unknown kind 0x5A"},
    };
    for (const Case& c : cases) {
        // Sends the bad frame straight away and then keeps the connection open, so it is the air
        // that must end it.
        FakeAgwServer server([&](int fd, const std::atomic<bool>& stop) {
            WriteAll(fd, c.sent);
            ReadSome(fd, 1 << 20, stop, 60000);
        });
        Events events;
        Air air(server.port(), events);
        std::vector<std::string> notices;
        // Two notices are expected from one fault: first the reason, then the loss of the device.
        const bool told = runAir(
            *air.air,
            [&] {
                for (const std::string& n : air.notices()) notices.push_back(n);
                return notices.size() >= 2;
            },
            3000);
        ASSERT_TRUE(told) << c.name;
        // The first notice names the peer by its site and then gives the fault, which is searched
        // for as part of the text. The second must match in full.
        EXPECT_TRUE(notices[0].starts_with("*** Software TNC at " + air.address.site + " "))
            << c.name << ": " << notices[0];
        EXPECT_NE(notices[0].find(c.notice), std::string::npos) << c.name << ": " << notices[0];
        EXPECT_EQ(notices[1], "*** Serial device agw://" + air.address.site + " lost") << c.name;
    }
}

} // namespace
} // namespace vektnc
