// SPDX-License-Identifier: GPL-2.0-or-later
// The real vektnc on a KISS TNC by its name, kiss://HOST:PORT: the software TNC inside it with
// its own AX.25 link layer, against a fake KISS TNC whose far station is another of our stacks.
// One connect, text both ways, and the far station's disconnect, on the terminal's screen.

#include "end_to_end.h"
#include "fake_kiss_tnc.h"
#include "platform/system/steady_time.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vektnc {

namespace {

class KissTncEndToEnd : public EndToEnd {
protected:
    ~KissTncEndToEnd() override {
        if (listener >= 0) ::close(listener);
        if (tnc.fd >= 0) ::close(tnc.fd);
    }
    std::string listen() {
        listener = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        EXPECT_EQ(::listen(listener, 1), 0);
        socklen_t length = sizeof address;
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
        return "kiss://127.0.0.1:" + std::to_string(ntohs(address.sin_port));
    }
    // Serves the far end (taking the terminal's connection when it comes) while waiting.
    bool serveUntil(const std::function<bool()>& done, int timeoutMs = 10000) {
        return WaitUntil(
            [&] {
                if (tnc.fd < 0)
                    tnc.fd = ::accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
                if (tnc.fd >= 0) tnc.pump(SteadyMs());
                return done();
            },
            timeoutMs);
    }
    bool shows(Station& station, const std::string& text) {
        return serveUntil([&] { return station.screen().find(text) != std::string::npos; });
    }
    static void typeLine(Station& station, const std::string& line) {
        station.keys({"-l", line});
        station.keys({"Enter"});
    }

    int listener = -1;
    FakeKissTnc tnc;
};

TEST_F(KissTncEndToEnd, ConnectsTalksBothWaysAndHearsTheFarEndDisconnect) {
    Station station("kiss_tcp");
    station.writeStandardFiles();
    station.startTerminal("/nocq", listen());
    ASSERT_TRUE(shows(station, "Press ENTER to continue or ESC to quit")) << station.screen();
    station.keys({"Enter"});
    ASSERT_TRUE(serveUntil([&] { return tnc.commands.size() >= 15; }))
        << "the channel parameters at the start";
    ASSERT_TRUE(serveUntil([&] {
        return station.screen().find("Packet Terminal") == std::string::npos;
    })) << station.screen();

    typeLine(station, "c n0kn-1");
    ASSERT_TRUE(shows(station, "*** CONNECTED to N0KN-1")) << station.screen();
    typeLine(station, "hello over kiss");
    EXPECT_TRUE(serveUntil([&] { return tnc.received == "hello over kiss\r"; })) << tnc.received;
    tnc.far.send(tnc.key, "and back again\r", SteadyMs());
    EXPECT_TRUE(shows(station, "and back again")) << station.screen();
    tnc.far.disconnect(tnc.key, SteadyMs());
    EXPECT_TRUE(shows(station, "*** DISCONNECTED")) << station.screen();
    EXPECT_TRUE(serveUntil([&] { return tnc.far.linkCount() == 0; }));
}

} // namespace

} // namespace vektnc
