// SPDX-License-Identifier: GPL-2.0-or-later
#include "fake_soft_air.h"

#include "platform/line/serial_backend.h"
#include "platform/soft_tnc/soft_tnc_device.h"
#include "platform/system/steady_time.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <thread>
#include <unistd.h>

namespace vektnc {
namespace {

// Bounds for waits on the device's thread: generous, for a loaded machine.
constexpr int EventBoundMs = 10000;

class SoftTncDeviceTest : public ::testing::Test {
protected:
    SoftTncDeviceTest() {
        EXPECT_EQ(::pipe2(events, O_CLOEXEC | O_NONBLOCK), 0);
        device = std::make_unique<SoftTncDevice>(std::make_unique<FakeSoftAir>(shared, events[0]),
                                                 TncSettingsFile(folder.path() + "/tnc-site"));
        device->apply(LineSettings{}, FlowControl::RtsCts);
    }
    ~SoftTncDeviceTest() override {
        device.reset();
        ::close(events[0]);
        ::close(events[1]);
    }
    bool readable(int timeoutMs = EventBoundMs) {
        pollfd p{device->fd(), POLLIN, 0};
        return ::poll(&p, 1, timeoutMs) == 1;
    }
    // What the device gives until it has nothing more for now.
    std::string said() {
        std::string text;
        std::uint8_t buffer[256];
        for (ssize_t got; (got = device->read(buffer, sizeof buffer)) > 0;)
            text.append(buffer, buffer + got);
        EXPECT_EQ(errno, EAGAIN);
        return text;
    }
    // What the device gives until `expected` has come (or the bound has passed).
    std::string awaitSaid(std::string_view expected) {
        std::string text;
        const auto bound =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(EventBoundMs);
        while (text.size() < expected.size() && std::chrono::steady_clock::now() < bound) {
            readable(50);
            text += said();
        }
        return text;
    }
    ssize_t type(std::string_view text) {
        return device->write(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    }
    void airEvent(char event) { ASSERT_EQ(::write(events[1], &event, 1), 1); }

    TempFolder folder;
    FakeSoftAir::Shared shared;
    int events[2] = {-1, -1};
    std::unique_ptr<SoftTncDevice> device;
};

TEST_F(SoftTncDeviceTest, ALineThatAnswersAsAKpc3AndCarriesTheAir) {
    EXPECT_FALSE(readable(0)) << "nothing to say before it is spoken to";
    EXPECT_EQ(type("ECHO OFF\r"), 9);
    ASSERT_TRUE(readable());
    EXPECT_EQ(said(), "ECHO OFF\r\nECHO     was ON\r\ncmd:");
    EXPECT_FALSE(readable(0)) << "readable only while it has something to say";

    // The air's events come in on the device's own thread.
    type("C W1AW\r");
    airEvent('U');
    EXPECT_EQ(awaitSaid("cmd:*** CONNECTED to W1AW\r\n"), "cmd:*** CONNECTED to W1AW\r\n");
    type("hello\r");
    airEvent('D');
    EXPECT_EQ(awaitSaid("from the air\r\n"), "from the air\r\n");

    // RTS low keeps it; raised, it comes.
    device->setModemLines(true, false);
    airEvent('D');
    EXPECT_FALSE(readable(200));
    device->setModemLines(true, true);
    EXPECT_EQ(awaitSaid("from the air\r\n"), "from the air\r\n");
    device.reset();
    EXPECT_EQ(shared.sent, std::vector<std::string>{"hello\r"});
}

TEST_F(SoftTncDeviceTest, IdleCostsNothingAndTimersWakeIt) {
    type("M\r");
    ASSERT_TRUE(readable());
    said();
    // With nothing due the thread sleeps without a timeout: once it has settled, it asks the
    // air nothing more.
    int asked = -1;
    while (asked != shared.watchesAsked) {
        asked = shared.watchesAsked;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(shared.watchesAsked, asked);
    EXPECT_EQ(shared.ticks, 0);

    // A timer of the air's, set meanwhile, is taken up at the next event and run when due.
    shared.deadline = SteadyMs() + 20;
    airEvent('x');
    const auto bound = std::chrono::steady_clock::now() + std::chrono::milliseconds(EventBoundMs);
    while (shared.ticks == 0 && std::chrono::steady_clock::now() < bound)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_GE(shared.ticks, 1);
    EXPECT_EQ(shared.deadline, -1);
}

TEST_F(SoftTncDeviceTest, HeldByTheAirTheTerminalWaitsAndIsLetGo) {
    type("ECHO OFF\rC W1AW\r");
    airEvent('U');
    awaitSaid("ECHO     was ON\r\ncmd:cmd:*** CONNECTED to W1AW\r\n");
    EXPECT_TRUE(device->wantsToWrite(true));
    EXPECT_FALSE(device->wantsToWrite(false));

    airEvent('F');
    const auto bound = std::chrono::steady_clock::now() + std::chrono::milliseconds(EventBoundMs);
    while (device->wantsToWrite(true) && std::chrono::steady_clock::now() < bound)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_FALSE(device->wantsToWrite(true)) << "CTS low";
    errno = 0;
    EXPECT_EQ(type("held\r"), -1);
    EXPECT_EQ(errno, EAGAIN);

    // Let go: the descriptor wakes the I/O thread, which finds nothing to read but that the
    // line takes bytes again.
    airEvent('E');
    ASSERT_TRUE(readable());
    EXPECT_EQ(said(), "");
    EXPECT_TRUE(device->outputChanged());
    EXPECT_FALSE(device->outputChanged());
    EXPECT_FALSE(readable(0));
    EXPECT_TRUE(device->wantsToWrite(true));
    EXPECT_EQ(type("now\r"), 4);
    device.reset();
    EXPECT_EQ(shared.sent, std::vector<std::string>{"now\r"});
}

} // namespace
} // namespace vektnc
