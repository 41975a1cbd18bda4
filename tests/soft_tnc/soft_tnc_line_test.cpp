// SPDX-License-Identifier: GPL-2.0-or-later
// The software TNC under a port's real I/O thread: what the driver puts in the transmit ring
// reaches the interpreter, its answers reach the receive ring, and a TNC that holds the
// terminal keeps the driver's bytes waiting until it lets go.

#include "fake_soft_air.h"

#include "platform/com_ports/linux_serial_link.h"
#include "platform/soft_tnc/soft_tnc_device.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>

namespace vektnc {
namespace {

constexpr auto EventBound = std::chrono::seconds(10);

// The driver's rings: what it sends is a string the test fills, what it receives another.
class Rings : public SerialPortIo {
public:
    std::size_t receiveFree() override { return 4096; }
    Received putReceived(const std::uint8_t* bytes, std::size_t count) override {
        std::lock_guard guard(lock);
        received.append(bytes, bytes + count);
        return {count, false};
    }
    Taken takeTransmit(std::uint8_t* bytes, std::size_t room) override {
        std::lock_guard guard(lock);
        const std::size_t count = std::min(room, transmit.size());
        std::copy_n(transmit.begin(), count, bytes);
        transmit.erase(0, count);
        return {count, false};
    }
    void send(std::string_view text) {
        std::lock_guard guard(lock);
        transmit.append(text);
    }
    std::size_t waiting() {
        std::lock_guard guard(lock);
        return transmit.size();
    }
    // Waits until `text` has been received; all that was received meanwhile.
    std::string await(std::string_view text) {
        const auto bound = std::chrono::steady_clock::now() + EventBound;
        for (;;) {
            {
                std::lock_guard guard(lock);
                if (received.find(text) != std::string::npos ||
                    std::chrono::steady_clock::now() > bound)
                    return std::exchange(received, {});
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    std::mutex lock;
    std::string transmit, received;
};

TEST(SoftTncLine, TheIoThreadCarriesBothWaysAndWaitsWhileHeld) {
    TempFolder folder;
    FakeSoftAir::Shared shared;
    int events[2];
    ASSERT_EQ(::pipe2(events, O_CLOEXEC | O_NONBLOCK), 0);
    Rings rings;
    const WakeEvent activity;
    {
        auto device =
            std::make_unique<SoftTncDevice>(std::make_unique<FakeSoftAir>(shared, events[0]),
                                            TncSettingsFile(folder.path() + "/tnc-site"));
        SerialLink link("agw://test", std::move(device), rings, FlowControl::RtsCts, 1000,
                        LineOpening{}, activity);
        link.configure(LineSettings{});
        link.setModemLines(true, true);

        rings.send("ECHO OFF\rC W1AW\r");
        link.sendNow();
        EXPECT_EQ(rings.await("cmd:cmd:"), "ECHO OFF\r\nECHO     was ON\r\ncmd:cmd:");
        const char up = 'U';
        ASSERT_EQ(::write(events[1], &up, 1), 1);
        EXPECT_EQ(rings.await("W1AW\r\n"), "*** CONNECTED to W1AW\r\n");

        // Held: what the driver sends waits (in the link's buffer) and reaches no air.
        const auto played = [&](int count) {
            const auto bound = std::chrono::steady_clock::now() + EventBound;
            while (shared.eventsPlayed < count && std::chrono::steady_clock::now() < bound)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            return shared.eventsPlayed >= count;
        };
        const char full = 'F';
        ASSERT_EQ(::write(events[1], &full, 1), 1);
        ASSERT_TRUE(played(2));
        rings.send("first\r");
        link.sendNow();
        rings.send("second\r");
        link.sendNow();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(shared.sentText(), "");

        // Let go: everything waiting goes, once and in order.
        const char empty = 'E';
        ASSERT_EQ(::write(events[1], &empty, 1), 1);
        const auto bound = std::chrono::steady_clock::now() + EventBound;
        while (shared.sentText() != "first\rsecond\r" && std::chrono::steady_clock::now() < bound)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        EXPECT_EQ(shared.sentText(), "first\rsecond\r");
    }
    ::close(events[0]);
    ::close(events[1]);
}

} // namespace
} // namespace vektnc
