// SPDX-License-Identifier: GPL-2.0-or-later
#include "linux_serial_fixture.h"
#include "scoped_environment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <termios.h>
#include <thread>

namespace vektnc {

namespace {
TEST_F(LinuxSerialTest, BytesPassUnchangedAndInOrderBothWays) {
    openLine();
    // Every value, so that any line discipline left on (CR mapping, XON/XOFF, Ctrl-C, echo)
    // shows up as a changed or missing byte.
    const std::string toDriver = BytePattern(20000);
    auto writer = std::async(std::launch::async, [&] { pty->write(toDriver); });
    EXPECT_EQ(readFromDriver(toDriver.size()), toDriver);
    writer.get();

    const std::string fromDriver = BytePattern(20000, true);
    auto reader = std::async(std::launch::async, [&] { return pty->read(fromDriver.size()); });
    com->comWriteString(1, fromDriver);
    EXPECT_EQ(reader.get(), fromDriver);
}

// The main loop's sleep with the hand-over: it watches the device itself, the I/O thread's
// wake-up only for what that thread still brings (after a release).
std::string readWatching(ComDriver& com, std::size_t count, int releaseEvery) {
    std::string got;
    // A watch that is never served would spin here: a bound on the sleeps ends the test.
    for (int sleeps = 0; got.size() < count && sleeps < 1000000; ++sleeps) {
        while (const std::uint8_t byte = com.comReadChar(1)) got.push_back(static_cast<char>(byte));
        if (got.size() >= count || !com.armWake(1)) continue;
        pollfd fds[2] = {{com.wakeFd(), POLLIN, 0}, {com.watchReceive(1).fd, POLLIN, 0}};
        const bool woken = ::poll(fds, 2, 3000) > 0;
        com.disarmWake(1);
        if (!woken) break;
        if (fds[0].revents) ClearWakeFd(com.wakeFd());
        if (releaseEvery > 0 && sleeps % releaseEvery == 0) com.releaseReceive(1);
    }
    return got;
}

TEST_F(LinuxSerialTest, WatchHandedToTheSleeperKeepsEveryByteInOrder) {
    openLine();
    // Small chunks and a flood (read by the sleeper), and watches given back now and then, so
    // that both threads read in turn.
    for (const int releaseEvery : {0, 3}) {
        std::string sent;
        auto writer = std::async(std::launch::async, [&] {
            const std::string chunk = BytePattern(16);
            for (int i = 0; i < 200; ++i) {
                pty->write(chunk);
                sent += chunk;
                std::this_thread::sleep_for(200us);
            }
            const std::string flood = BytePattern(200000);
            pty->write(flood);
            sent += flood;
        });
        const std::string got = readWatching(*com, 200 * 16 + 200000, releaseEvery);
        writer.get();
        ASSERT_EQ(got.size(), sent.size()) << "releasing every " << releaseEvery;
        EXPECT_TRUE(got == sent) << "bytes changed or out of order";
    }
}

// The watch tells whether the sleeper's last two reads each found a few bytes, fewer than it
// could take (a line that trickles, whose next bytes may gather): not after one such read (a
// flood may begin so), nor after a read that found nothing, nor after short reads of many bytes
// or one that filled (a flood), nor once the watch was given back.
TEST_F(LinuxSerialTest, TheWatchTellsWhenTheLineTrickles) {
    openLine();
    // Sleeps on the watch until bytes are there (if any are sent), then reads what came.
    auto sleepAndRead = [&](std::size_t sent) {
        const ReceiveWatch watch = com->watchReceive(1);
        pollfd line{watch.fd, POLLIN, 0};
        if (sent > 0) ::poll(&line, 1, 3000);
        std::this_thread::sleep_for(50ms); // all of what was sent is in the device
        std::size_t got = 0;
        while (com->comReadChar(1) != 0) ++got;
        return got;
    };
    EXPECT_FALSE(com->watchReceive(1).trickle) << "nothing read yet";
    const auto shortReads = [&] {
        for (int i = 0; i < 2; ++i) {
            EXPECT_FALSE(com->watchReceive(1).trickle) << "a single short read";
            pty->write(BytePattern(16));
            EXPECT_EQ(sleepAndRead(16), 16u);
        }
    };
    shortReads();
    EXPECT_TRUE(com->watchReceive(1).trickle);
    EXPECT_EQ(sleepAndRead(0), 0u);
    EXPECT_FALSE(com->watchReceive(1).trickle) << "the read found nothing";
    for (int i = 0; i < 2; ++i) {
        pty->write(BytePattern(1000));
        EXPECT_EQ(sleepAndRead(1000), 1000u);
    }
    EXPECT_FALSE(com->watchReceive(1).trickle) << "short reads of many bytes: a flood kept up with";
    // Where a few bytes end: 256 a read at most.
    for (const auto& [size, trickle] : {std::pair<std::size_t, bool>{256, true}, {257, false}}) {
        SCOPED_TRACE(size);
        EXPECT_EQ(sleepAndRead(0), 0u);
        for (int i = 0; i < 2; ++i) {
            pty->write(BytePattern(size));
            EXPECT_EQ(sleepAndRead(size), size);
        }
        EXPECT_EQ(com->watchReceive(1).trickle, trickle);
    }

    pty->write(BytePattern(3 * ComRingSize));
    std::size_t flood = 0;
    for (int sleeps = 0; flood < 3 * ComRingSize && sleeps < 10; ++sleeps)
        flood += sleepAndRead(3 * ComRingSize);
    EXPECT_EQ(flood, 3 * ComRingSize);
    EXPECT_FALSE(com->watchReceive(1).trickle) << "a flood fills its reads";

    // The flood's last read may have been a short one of a few bytes; a read that finds
    // nothing puts it behind.
    EXPECT_EQ(sleepAndRead(0), 0u);
    shortReads();
    EXPECT_TRUE(com->watchReceive(1).trickle);
    com->releaseReceive(1);
    EXPECT_FALSE(com->watchReceive(1).trickle) << "the watch was given back";
}

TEST_F(LinuxSerialTest, BurstWhileTheReaderPausesArrivesComplete) {
    openLine();
    const std::string burst = BytePattern(1 << 20);
    auto writer = std::async(std::launch::async, [&] { pty->write(burst); });
    std::this_thread::sleep_for(2s);
    const std::string got = readFromDriver(burst.size());
    writer.get();
    ASSERT_EQ(got.size(), burst.size());
    EXPECT_TRUE(got == burst) << "bytes changed or out of order";
}

TEST_F(LinuxSerialTest, IdleLineCostsNoProcessorTime) {
    openLine();
    EXPECT_LT(CpuMsDuring([] { std::this_thread::sleep_for(500ms); }), 25.0);
    // Also while the receive ring is full and nobody reads.
    pty->write(BytePattern(3 * ComRingSize));
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(com->portState(1).receivedCount(), ComRingSize);
    EXPECT_LT(CpuMsDuring([] { std::this_thread::sleep_for(500ms); }), 25.0);
    EXPECT_EQ(readFromDriver(3 * ComRingSize), BytePattern(3 * ComRingSize));
}

TEST_F(LinuxSerialTest, OpenFailsWithoutAFreeTerminalLine) {
    const fs::path plain = dir / "plain-file";
    std::ofstream(plain) << "not a line";
    EXPECT_FALSE(opensAt((dir / "missing").string()));
    EXPECT_FALSE(opensAt("/dev/null"));
    EXPECT_FALSE(opensAt(plain.string()));
    EXPECT_TRUE(opensAt(link));

    // In use by another program that holds the line's lock.
    const int other = ::open(pty->slavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(other, 0);
    ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
    EXPECT_FALSE(opensAt(link));
    ::close(other);

    // In use by another driver.
    openLine();
    EXPECT_FALSE(opensAt(pty->slavePath()));
    com->comClose(1);
    EXPECT_TRUE(opensAt(pty->slavePath()));
}

TEST_F(LinuxSerialTest, FlowControlComesFromTheEnvironment) {
    const std::pair<const char*, FlowControl> flows[] = {
        {"none", FlowControl::None},       {"rtscts", FlowControl::RtsCts},
        {"XonXoff", FlowControl::XonXoff}, {"cts", FlowControl::None},
        {"", FlowControl::None},
    };
    ScopedEnvironment environment;
    for (const auto& [text, flow] : flows) {
        environment.set("VEKTNC_FLOW", text);
        EXPECT_EQ(FlowControlFromEnvironment(), flow) << text;
    }
    environment.set("VEKTNC_FLOW", nullptr);
    EXPECT_EQ(FlowControlFromEnvironment(), FlowControl::None);
}

TEST_F(LinuxSerialTest, UnpluggedDeviceIsReopenedWithItsSettings) {
    start();
    ASSERT_TRUE(com->comOpen(1, ComKindInternal));
    com->comSetParams(1, 4800, 8, 2, 'N');
    pty->write("hi");
    EXPECT_EQ(readFromDriver(2), "hi");

    pty->closeMaster();
    fs::remove(link);
    EXPECT_EQ(waitForNotice(), "*** Serial device " + link + " lost");
    EXPECT_EQ(com->comReadChar(1), 0);
    // What is written meanwhile waits in the transmit ring, a full ring of it, and goes out in
    // order once the device is back.
    const std::string typed = BytePattern(ComRingSize);
    const auto start = std::chrono::steady_clock::now();
    com->comWriteString(1, typed);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s) << "writes waited for a lost device";
    EXPECT_TRUE(com->transmitFull(1)) << "nothing of it went";
    EXPECT_LT(CpuMsDuring([] { std::this_thread::sleep_for(500ms); }), 25.0);

    auto replugged = std::make_unique<PseudoTerminal>();
    fs::create_symlink(replugged->slavePath(), link);
    EXPECT_EQ(waitForNotice(), "*** Serial device " + link + " back");
    // A pseudo-terminal keeps 8 bits without parity whatever it is told; 2 stop bits show.
    const termios settings = lineSettings(*replugged);
    EXPECT_TRUE(settings.c_cflag & CSTOPB);
    EXPECT_FALSE(settings.c_lflag & ICANON);

    replugged->write("back");
    EXPECT_EQ(readFromDriver(4), "back");
    com->comWriteString(1, "again");
    EXPECT_TRUE(replugged->read(typed.size() + 5) == typed + "again") << "lost or out of order";
    pty = std::move(replugged);
}

TEST_F(LinuxSerialTest, CloseRestoresTheLineAsItWasFound) {
    termios before = lineSettings(*pty);
    before.c_lflag |= ICANON | ECHO;
    before.c_cflag |= HUPCL;
    cfsetspeed(&before, B4800);
    ASSERT_EQ(tcsetattr(pty->master(), TCSANOW, &before), 0);

    openLine();
    EXPECT_FALSE(lineSettings(*pty).c_lflag & (ICANON | ECHO));
    com->comClose(1);

    const termios after = lineSettings(*pty);
    EXPECT_EQ(after.c_lflag & (ICANON | ECHO), static_cast<tcflag_t>(ICANON | ECHO));
    EXPECT_EQ(cfgetospeed(&after), static_cast<speed_t>(B4800));
    // Without HUPCL the close leaves DTR raised.
    EXPECT_FALSE(after.c_cflag & HUPCL);
}

TEST_F(LinuxSerialTest, WriteWaitsWhileTheTncSaysXoff) {
    openLine(FlowControl::XonXoff);
    pty->write("\x13");
    std::this_thread::sleep_for(50ms);

    const std::string text = BytePattern(3 * ComRingSize, true);
    std::atomic<bool> done{false};
    std::thread writer([&] {
        com->comWriteString(1, text);
        done = true;
    });
    std::this_thread::sleep_for(300ms);
    EXPECT_FALSE(done) << "the transmit ring took more than it holds";
    EXPECT_EQ(pty->read(1, 100), "");

    pty->write("\x11");
    EXPECT_EQ(pty->read(text.size()), text);
    writer.join();
    EXPECT_TRUE(done);
}

// DTR and RTS as the device was told to set them: a pseudo-terminal has no modem lines to read
// back, so the device's modem-line control records them instead.
class ModemLineRecord {
public:
    ModemLineControl control() {
        return [this](int, bool dtr, bool rts) {
            std::lock_guard guard(lock_);
            lines_.push_back({dtr, rts});
            return true;
        };
    }
    std::pair<bool, bool> last() {
        std::lock_guard guard(lock_);
        return lines_.empty() ? std::pair{false, false} : lines_.back();
    }
    // Waits up to `limit` for RTS to be `rts`.
    bool waitForRts(bool rts, std::chrono::milliseconds limit = 3s) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (last().second != rts) {
            if (std::chrono::steady_clock::now() >= deadline) return false;
            std::this_thread::sleep_for(5ms);
        }
        return true;
    }

private:
    std::mutex lock_;
    std::vector<std::pair<bool, bool>> lines_;
};

TEST_F(LinuxSerialTest, ModemLinesFollowTheDriver) {
    ModemLineRecord lines;
    start(FlowControl::None, lines.control());
    ASSERT_TRUE(com->comOpen(1, ComKindInternal));
    EXPECT_EQ(lines.last(), std::pair(false, false)) << "off until the line is set up";
    com->comSetParams(1, 9600, 8, 1, 'N');
    EXPECT_EQ(lines.last(), std::pair(true, true));
    com->comClose(1);
    EXPECT_EQ(lines.last(), std::pair(true, false)) << "the TNC sees DTR on and RTS off";
}

// A full receive ring holds the TNC back by RTS (nothing is lost), and lets it go on once the
// reader has emptied the ring enough.
TEST_F(LinuxSerialTest, FullReceiveRingDropsRtsUntilTheReaderTakesBytes) {
    ModemLineRecord lines;
    start(FlowControl::None, lines.control());
    ASSERT_TRUE(com->comOpen(1, ComKindInternal));
    com->comSetParams(1, 9600, 8, 1, 'N');
    const std::string burst = BytePattern(ComRingSize + 512);
    pty->write(burst);
    EXPECT_TRUE(lines.waitForRts(false)) << "RTS stays up over a full ring";
    EXPECT_TRUE(lines.last().first) << "DTR stays up";
    std::string got;
    while (got.size() < ComRingSize / 2 + 64) got.push_back(static_cast<char>(com->comReadChar(1)));
    EXPECT_TRUE(lines.waitForRts(true)) << "RTS dropped for good";
    got += readFromDriver(burst.size() - got.size());
    EXPECT_TRUE(got == burst);
    com->comClose(1); // while the record lives
}

// A pseudo-terminal says it has no modem lines: the device asks once, not at every hold of a
// flood, and the bytes still pass whole.
TEST_F(LinuxSerialTest, ALineWithoutModemLinesIsAskedOnce) {
    const int slave = ::open(pty->slavePath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(slave, 0);
    EXPECT_FALSE(SetDeviceModemLines(slave, true, true));
    ::close(slave);

    std::atomic<int> asked{0};
    start(FlowControl::None, [&asked](int, bool, bool) {
        ++asked;
        return false;
    });
    ASSERT_TRUE(com->comOpen(1, ComKindInternal));
    com->comSetParams(1, 9600, 8, 1, 'N');
    const std::string burst = BytePattern(4 * ComRingSize);
    pty->write(burst);
    std::this_thread::sleep_for(100ms); // the ring fills and holds the line
    EXPECT_TRUE(readFromDriver(burst.size()) == burst);
    com->comClose(1);
    EXPECT_EQ(asked, 1);
}
} // namespace

} // namespace vektnc
