// SPDX-License-Identifier: GPL-2.0-or-later
// The I/O thread's life: a close under traffic always ends it, and a device that went away is
// opened again only when the same device is back under its name.

#include "linux_serial_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <future>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace vektnc {

namespace {

// The driver's side of the rings: room for every byte, and a few bytes to send after each
// wake-up it is asked for.
class SmallRings : public SerialPortIo {
public:
    std::size_t receiveFree() override { return 4096; }
    Received putReceived(const std::uint8_t*, std::size_t count) override { return {count, false}; }
    Taken takeTransmit(std::uint8_t* bytes, std::size_t room) override {
        const std::size_t count = std::min<std::size_t>(room, pending.exchange(0));
        std::fill_n(bytes, count, 'x');
        return {count, false};
    }
    std::atomic<std::size_t> pending{0};
};

TEST_F(LinuxSerialTest, CloseUnderTrafficAlwaysEnds) {
    // Each round moves bytes both ways, then wakes the I/O thread and closes the link a moment
    // later, the moment swept over the thread's pass, so that the stop meets the thread at
    // every point of its loop; the line is quiet by then, and a stop that the thread missed
    // leaves it asleep for good (about one round in 150 before the fix). A close that has not
    // ended within the limit never will: the test program ends at once rather than hang.
    std::atomic<bool> running{true};
    std::thread far([&] {
        char drain[4096];
        while (running) {
            pollfd in{pty->master(), POLLIN, 0};
            if (::poll(&in, 1, 10) > 0) {
                while (::read(pty->master(), drain, sizeof drain) > 0) {}
                pty->write("answer");
            }
        }
    });
    SmallRings rings;
    const WakeEvent activity;
    std::atomic<int> closes{0};
    std::thread watchdog([&] {
        auto since = std::chrono::steady_clock::now();
        for (int seen = -1; running; std::this_thread::sleep_for(100ms)) {
            if (closes != seen) {
                seen = closes;
                since = std::chrono::steady_clock::now();
            } else if (std::chrono::steady_clock::now() - since > 10s) {
                std::fprintf(stderr, "the close of round %d hangs\n", seen);
                std::fflush(stderr);
                _exit(1);
            }
        }
    });
    for (int round = 0; round < 600; ++round) {
        auto device = SerialDevice::open(link, places);
        ASSERT_TRUE(device) << "round " << round;
        auto serial =
            std::make_unique<SerialLink>(link, std::move(device), rings, FlowControl::None, 100,
                                         LineOpening{places, SetDeviceModemLines, {}}, activity);
        serial->configure(LineSettings{});
        rings.pending = 16;
        serial->sendNow();
        std::this_thread::sleep_for(1ms);
        serial->nudge();
        const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(round % 50);
        while (std::chrono::steady_clock::now() < until) {}
        serial.reset();
        ++closes;
    }
    running = false;
    far.join();
    watchdog.join();
}

// The pseudo-terminals of the machine up to the one that gets `path` again (its number freed
// and handed to the next one opened, as the kernel does); held in `opened`. None when another
// program took the number meanwhile.
PseudoTerminal* takeNumberOf(const std::string& path,
                             std::vector<std::unique_ptr<PseudoTerminal>>& opened) {
    for (int i = 0; i < 256; ++i) {
        opened.push_back(std::make_unique<PseudoTerminal>());
        if (opened.back()->slavePath() == path) return opened.back().get();
    }
    return nullptr;
}

TEST_F(LinuxSerialTest, PseudoTerminalNeverComesBackByItsNumber) {
    // Through the unchanged link and by its own name: both lead to the next program's line.
    for (const bool throughLink : {true, false}) {
        SCOPED_TRACE(throughLink ? "through the link" : "by its name");
        pty = std::make_unique<PseudoTerminal>();
        fs::remove(link);
        fs::create_symlink(pty->slavePath(), link);
        const std::string path = throughLink ? link : pty->slavePath();
        const std::string number = pty->slavePath();
        start(FlowControl::None, {}, path);
        ASSERT_TRUE(com->comOpen(1, ComKindInternal));
        com->comSetParams(1, 9600, 8, 1, 'N');

        pty->closeMaster();
        EXPECT_EQ(waitForNotice(), "*** Serial device " + path + " lost");
        std::vector<std::unique_ptr<PseudoTerminal>> opened;
        PseudoTerminal* other = takeNumberOf(number, opened);
        if (other == nullptr) GTEST_SKIP() << "another program took " << number;
        EXPECT_EQ(waitForNotice(),
                  "*** Serial device " + path + " is another device now: not taken");
        EXPECT_EQ(waitForNotice(500ms), std::nullopt) << "told again, or taken after all";
        com->comWriteString(1, "not for you");
        EXPECT_EQ(other->read(1, 300), "") << "the other program's line was written to";
        other->write("nor this");
        EXPECT_EQ(readFromDriver(1, 300ms), "") << "the other program's line was read";
        com.reset();
        backend.reset();
    }
}

// A fake sysfs in which the device number `device` belongs to a USB adapter with the serial
// number given, as the kernel lays it out (dev/char/MAJ:MIN a link into the device tree, the
// identity in the USB device's folder, some folders above the tty's).
class FakeSysfs {
public:
    FakeSysfs(const fs::path& root, dev_t device) : root_(root) {
        const fs::path usb = root / "devices/pci0000:00/usb1/1-2";
        const fs::path tty = usb / "1-2:1.0/ttyUSB0/tty/ttyUSB0";
        fs::create_directories(tty);
        fs::create_directories(root / "dev/char");
        fs::create_directory_symlink(
            "../../devices/pci0000:00/usb1/1-2/1-2:1.0/ttyUSB0/tty/ttyUSB0",
            root / "dev/char" /
                (std::to_string(major(device)) + ":" + std::to_string(minor(device))));
        std::ofstream(usb / "idVendor") << "0403\n";
        std::ofstream(usb / "idProduct") << "6001\n";
        // The root hub above has an identity of its own, which is not the adapter's.
        std::ofstream(root / "devices/pci0000:00/usb1/idVendor") << "1d6b\n";
        std::ofstream(root / "devices/pci0000:00/usb1/idProduct") << "0002\n";
        serial_ = usb / "serial";
    }
    void setSerial(const std::string& serial) const { std::ofstream(serial_) << serial << "\n"; }

private:
    fs::path root_, serial_;
};

TEST_F(LinuxSerialTest, UsbAdapterComesBackOnlyWithItsIdentity) {
    const std::string name = pty->slavePath(); // as /dev/ttyUSB0 would be
    struct stat line {};
    ASSERT_EQ(stat(name.c_str(), &line), 0);
    const FakeSysfs sysfs(dir / "sys", line.st_rdev);
    sysfs.setSerial("A1B2C3");
    places.sysRoot = (dir / "sys").string();
    const DeviceIdentity seen = ReadDeviceIdentity(name, places.sysRoot);
    ASSERT_TRUE(seen.usb);
    EXPECT_EQ(*seen.usb, (UsbIdentity{"0403", "6001", "A1B2C3"}));

    start(FlowControl::None, {}, name);
    ASSERT_TRUE(com->comOpen(1, ComKindInternal));
    com->comSetParams(1, 9600, 8, 1, 'N');
    pty->closeMaster();
    EXPECT_EQ(waitForNotice(), "*** Serial device " + name + " lost");

    // Another adapter of the same make at the same name: left alone.
    sysfs.setSerial("Z9Y8X7");
    std::vector<std::unique_ptr<PseudoTerminal>> opened;
    PseudoTerminal* back = takeNumberOf(name, opened);
    if (back == nullptr) GTEST_SKIP() << "another program took " << name;
    EXPECT_EQ(waitForNotice(), "*** Serial device " + name + " is another device now: not taken");
    EXPECT_EQ(back->read(1, 300), "");

    // The adapter itself plugged in again.
    sysfs.setSerial("A1B2C3");
    EXPECT_EQ(waitForNotice(), "*** Serial device " + name + " back");
    back->write("again");
    EXPECT_EQ(readFromDriver(5), "again");
}

} // namespace

} // namespace vektnc
