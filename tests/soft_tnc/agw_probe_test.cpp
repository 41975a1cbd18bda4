// SPDX-License-Identifier: GPL-2.0-or-later
// Whether a software TNC answers: asked with a version request alone, nothing registered.

#include "agw_wire.h"
#include "fake_agw_server.h"
#include "platform/soft_tnc/agw_probe.h"

#include <gtest/gtest.h>

namespace vektnc {
namespace {

NetworkAddress loopback(int port) {
    return {"127.0.0.1", static_cast<std::uint16_t>(port), "127.0.0.1:" + std::to_string(port)};
}

TEST(AgwProbe, WhatAnswersThere) {
    struct Case {
        const char* name;
        std::string reply;
        const char* told;
    };
    const std::vector<Case> cases = {
        {"a modem", AgwWire('R', "", "", std::string("\xD5\x07\0\0\x7F\0\0\0", 8)), "answers"},
        {"a web server", "HTTP/1.1 400 Bad Request\r\n\r\n",
         "something answers, not as a software TNC"},
        {"silence", "", "nothing answers: no answer to a version request"},
    };
    for (const Case& c : cases) {
        std::vector<AgwWireFrame> asked;
        std::string told;
        {
            FakeAgwServer server([&](int fd, const std::atomic<bool>& stop) {
                asked = AgwFramesIn(ReadSome(fd, AgwHeaderSize, stop));
                WriteAll(fd, c.reply);
                ReadSome(fd, 1, stop); // until the probe closes
            });
            told = ProbeAgwPort(loopback(server.port()));
        } // the server's thread joined: what it saw is ours to read
        EXPECT_EQ(told, c.told) << c.name;
        // Only the version asked: no callsign registered, no monitoring.
        EXPECT_EQ(asked, (std::vector<AgwWireFrame>{{'R', "", "", "", 0}})) << c.name;
    }
}

TEST(AgwProbe, NothingListening) {
    int port;
    {
        FakeAgwServer gone([](int, const std::atomic<bool>&) {});
        port = gone.port();
    }
    EXPECT_EQ(ProbeAgwPort(loopback(port)), "nothing answers: connection refused");
}

} // namespace
} // namespace vektnc
