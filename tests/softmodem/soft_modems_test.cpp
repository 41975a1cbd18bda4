// SPDX-License-Identifier: GPL-2.0-or-later
// The modem pair itself and what the software TNC relies on of the modem's AGW port: two
// stations linked across the air, their events, data byte for byte, the frames outstanding on
// both kinds of link (the far station's asked with our call first, as Direwolf takes it).

#include "agw_client.h"
#include "platform/soft_tnc/agw_probe.h"
#include "soft_modems.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace vektnc {
namespace {

// The next frame of `kind`, passing over monitored and other frames, within `ms`.
std::optional<ReceivedAgwFrame> await(AgwClient& client, char kind, int ms = 20000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < deadline) {
        std::optional<ReceivedAgwFrame> frame = client.next(200);
        if (frame && frame->kind == kind) return frame;
        if (!client.connected()) break;
    }
    return std::nullopt;
}

class SoftModemPair : public ::testing::Test {
protected:
    void SetUp() override {
        if (!SoftModemsAvailable()) GTEST_SKIP() << "direwolf or pulseaudio is not installed";
    }
};

TEST_F(SoftModemPair, StationsLinkAcrossTheAir) {
    SoftModems modems;
    const std::string failure = modems.start();
    ASSERT_EQ(failure, "");

    // Asked without a call registered, the modem answers as one.
    const int port = modems.agwPort(SoftModems::A);
    EXPECT_EQ(ProbeAgwPort({"127.0.0.1", static_cast<std::uint16_t>(port),
                            "127.0.0.1:" + std::to_string(port)}),
              "answers");

    // And so does vektnc --ports, naming what the device stands for.
    OutputPipe listing;
    ChildProgram ports(ProgramStart({"env", "VEKTNC_COM1=agw://127.0.0.1:" + std::to_string(port),
                                     "XDG_CONFIG_HOME=" + modems.dir(), VEKTNC_RUNNABLE, "--ports"})
                           .toPipe(STDOUT_FILENO, listing));
    const std::string shown = listing.readToEnd();
    EXPECT_EQ(ports.exitCode(), 0);
    EXPECT_NE(shown.find("COM1  agw://127.0.0.1:" + std::to_string(port) +
                         "  software TNC at 127.0.0.1:" + std::to_string(port) + " (answers)\n"),
              std::string::npos)
        << shown;

    AgwClient near, far;
    ASSERT_TRUE(near.connect(modems.agwPort(SoftModems::A)));
    ASSERT_TRUE(far.connect(modems.agwPort(SoftModems::B)));
    for (auto [client, call] : {std::pair{&near, "N0CALL"}, std::pair{&far, "N0KN-1"}}) {
        client->send('X', call, "");
        const std::optional<ReceivedAgwFrame> registered = await(*client, 'X', 5000);
        ASSERT_TRUE(registered) << call;
        EXPECT_EQ(registered->data, "\x01") << call;
    }

    near.send('C', "N0CALL", "N0KN-1");
    const std::optional<ReceivedAgwFrame> ours = await(near, 'C');
    const std::optional<ReceivedAgwFrame> theirs = await(far, 'C');
    ASSERT_TRUE(ours && theirs) << modems.modemLog(SoftModems::A);
    EXPECT_FALSE(IncomingConnect(ours->data)) << ours->data;
    EXPECT_TRUE(IncomingConnect(theirs->data)) << theirs->data;
    EXPECT_EQ(theirs->from, "N0CALL");
    EXPECT_EQ(theirs->to, "N0KN-1");

    const std::string text("Hi there \xF0\xFD\x00\x7F\r", 14);
    near.send('D', "N0CALL", "N0KN-1", text, 0xF0);
    const std::optional<ReceivedAgwFrame> data = await(far, 'D');
    ASSERT_TRUE(data);
    EXPECT_EQ(data->data, text);
    EXPECT_EQ(data->from, "N0CALL");

    // Frames outstanding: our call first on either kind of link.
    near.send('Y', "N0CALL", "N0KN-1");
    far.send('Y', "N0KN-1", "N0CALL");
    for (AgwClient* client : {&near, &far}) {
        const std::optional<ReceivedAgwFrame> outstanding = await(*client, 'Y', 5000);
        ASSERT_TRUE(outstanding);
        EXPECT_EQ(outstanding->data.size(), 4u);
    }

    far.send('d', "N0KN-1", "N0CALL");
    const std::optional<ReceivedAgwFrame> gone = await(near, 'd');
    ASSERT_TRUE(gone);
    EXPECT_EQ(gone->from, "N0KN-1");
    EXPECT_NE(gone->data.find("DISCONNECTED"), std::string::npos) << gone->data;
}

} // namespace
} // namespace vektnc
