// SPDX-License-Identifier: GPL-2.0-or-later
#include "com/com_driver.h"
#include "fake_clock.h"
#include "fake_serial.h"

#include <gtest/gtest.h>

#include <string>

namespace vektnc {

namespace {
// A ComDriver runs on a fake serial line and a fake clock, so opening, line settings, timing and
// buffering are tested without a device. Bytes queued with receiveAt become readable once the
// clock reaches their time, and what the driver sends or sets is recorded by the line for
// checking. A port has to be opened before settings or data reach the line, and both comOpen and
// comSetParams move the clock on. Reading gives 0 when nothing is waiting, which also ends the
// fixture's read loop.
class ComDriverTest : public ::testing::Test {
protected:
    // The order of these three matters: members are constructed as declared, and serial takes the
    // clock and com takes serial.
    FakeClock clock;
    FakeSerial serial{clock};
    ComDriver com{serial};

    void openPort1() {
        // A failed ASSERT_TRUE returns from this helper at once, so the settings are not applied
        // to a port that did not open.
        ASSERT_TRUE(com.comOpen(1, ComKindInternal));
        com.comSetParams(1, 9600, 8, 1, 'N');
    }
    std::string readAll(std::uint8_t port = 1) {
        std::string got;
        // A received zero byte looks the same as no data and would end the loop, so test data read
        // through here must not contain one.
        while (const std::uint8_t byte = com.comReadChar(port))
            got.push_back(static_cast<char>(byte));
        return got;
    }
};

TEST_F(ComDriverTest, OpenRefusesBadPortsKindsAndMissingDevices) {
    struct Case {
        int port;
        int kind;
        bool present;
        bool opens;
    };
    const Case cases[] = {
        {1, ComKindInternal, true, true},
        {8, ComKindInternal, true, true},
        {0, ComKindInternal, true, false},
        {9, ComKindInternal, true, false},
        {255, ComKindInternal, true, false},
        {1, ComKindClosed, true, false},
        {1, ComKindFossil, true, false}, // no resident FOSSIL driver on this platform
        {1, 3, true, false},
        {1, ComKindInternal, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("port " + std::to_string(c.port) + " kind " + std::to_string(c.kind) +
                     (c.present ? "" : ", device missing"));
        // Each case gets its own clock, line and driver, so a port opened by an earlier case
        // cannot cause a refusal.
        FakeClock caseClock;
        FakeSerial line(caseClock);
        line.setPresent(c.present);
        ComDriver driver(line);
        const auto port = static_cast<std::uint8_t>(c.port);
        EXPECT_EQ(driver.comOpen(port, static_cast<std::uint8_t>(c.kind)), c.opens);
        // The state is asked for out-of-range ports 0, 9 and 255 too, and they have to report as
        // closed.
        const ComPortState state = driver.portState(port);
        EXPECT_EQ(state.active, c.opens);
        EXPECT_EQ(state.kind, c.opens ? ComKindInternal : ComKindClosed);
        if (!c.opens) {
            EXPECT_FALSE(line.isOpen());
            EXPECT_TRUE(line.modemLines().empty()) << "a refused open touched the lines";
        }
    }
}

TEST_F(ComDriverTest, SecondOpenFailsAndLeavesTheFirstWorking) {
    openPort1();
    // The refused second open must leave the first one's state alone, which the traffic both ways
    // then proves.
    EXPECT_FALSE(com.comOpen(1, ComKindInternal));
    serial.receiveAt(clock.now(), "ok");
    EXPECT_EQ(readAll(), "ok");
    com.comWriteString(1, "go");
    EXPECT_EQ(serial.sentBytes(), "go");
}

TEST_F(ComDriverTest, ClosedPortReadsZeroAndSwallowsWrites) {
    // The byte is already due on the line, so a 0 from the read means that the closed port did not
    // look at it.
    serial.receiveAt(0, "x");
    EXPECT_EQ(com.comReadChar(1), 0);
    com.comWriteChar(1, 'a');
    com.comWriteLine(1, "text");
    com.comSetParams(1, 9600, 8, 1, 'N');
    com.comClose(1);
    EXPECT_FALSE(serial.isOpen());
    EXPECT_TRUE(serial.sent().empty());
    // Settings given to a closed port are dropped; they do not reach the line.
    EXPECT_FALSE(serial.settings().has_value());

    openPort1();
    com.comClose(1);
    com.comWriteString(1, "after");
    EXPECT_EQ(com.comReadChar(1), 0);
    EXPECT_TRUE(serial.sent().empty());
    const ComPortState state = com.portState(1);
    EXPECT_EQ(state.kind, ComKindClosed);
    EXPECT_TRUE(state.receive.buffer.empty());
    EXPECT_TRUE(state.transmit.buffer.empty());
}

TEST_F(ComDriverTest, SetParamsChoosesSpeedByTheDivisorAndFraming) {
    struct Case {
        std::int32_t baud;
        int dataBits;
        int stopBits;
        char parity;
        LineSettings expected;
    };
    // The speed is first held to 300 to 115200, then 115200 / speed is rounded to a whole divisor,
    // and the line gets 115200 divided by it. For 1000 that is 115.2, so divisor 115 and 1001
    // baud. Data bits of 4 or 9 become 8, stop bits of 0 or 3 become 1, and parity letters work in
    // either case, with an unknown one taken as none.
    const Case cases[] = {
        {9600, 8, 1, 'N', {9600, 8, 'N', 1}},
        {110, 8, 1, 'N', {300, 8, 'N', 1}}, // clamped to 300: divisor 384
        {-1, 8, 1, 'N', {300, 8, 'N', 1}},
        {115200, 8, 1, 'N', {115200, 8, 'N', 1}},  // divisor 1
        {1000000, 8, 1, 'N', {115200, 8, 'N', 1}}, // clamped
        {4800, 8, 1, 'N', {4800, 8, 'N', 1}},
        {1200, 8, 1, 'N', {1200, 8, 'N', 1}},
        {1000, 8, 1, 'N', {1001, 8, 'N', 1}},    // divisor 115
        {50000, 8, 1, 'N', {57600, 8, 'N', 1}},  // 2.3 rounds to divisor 2
        {80000, 8, 1, 'N', {115200, 8, 'N', 1}}, // 1.44 rounds to divisor 1
        {9600, 5, 1, 'N', {9600, 5, 'N', 1}},
        {9600, 7, 1, 'N', {9600, 7, 'N', 1}},
        {9600, 9, 1, 'N', {9600, 8, 'N', 1}},
        {9600, 4, 1, 'N', {9600, 8, 'N', 1}},
        {9600, 8, 2, 'N', {9600, 8, 'N', 2}},
        {9600, 8, 0, 'N', {9600, 8, 'N', 1}},
        {9600, 8, 3, 'N', {9600, 8, 'N', 1}},
        {9600, 8, 1, 'E', {9600, 8, 'E', 1}},
        {9600, 8, 1, 'e', {9600, 8, 'E', 1}},
        {9600, 8, 1, 'O', {9600, 8, 'O', 1}},
        {9600, 8, 1, 'o', {9600, 8, 'O', 1}},
        {9600, 8, 1, 'n', {9600, 8, 'N', 1}},
        {9600, 8, 1, 'M', {9600, 8, 'N', 1}},
    };
    ASSERT_TRUE(com.comOpen(1, ComKindInternal));
    // The port stays open through all cases, so each call has to replace every setting of the one
    // before.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.baud) + " " + std::to_string(c.dataBits) + c.parity +
                     std::to_string(c.stopBits));
        com.comSetParams(1, c.baud, static_cast<std::uint8_t>(c.dataBits),
                         static_cast<std::uint8_t>(c.stopBits), c.parity);
        ASSERT_TRUE(serial.settings().has_value());
        EXPECT_EQ(*serial.settings(), c.expected);
    }
}

TEST_F(ComDriverTest, ModemLinesFollowOpenSetParamsAndClose) {
    ASSERT_TRUE(com.comOpen(1, ComKindInternal));
    // Opening alone leaves both lines off; it is comSetParams that raises them.
    EXPECT_FALSE(serial.dtr());
    EXPECT_FALSE(serial.rts());
    com.comSetParams(1, 9600, 8, 1, 'N');
    EXPECT_TRUE(serial.dtr());
    EXPECT_TRUE(serial.rts());
    com.comClose(1);
    // Everything drops, then DTR comes back: the TNC sees DTR on and RTS off.
    ASSERT_GE(serial.modemLines().size(), 2u);
    // The size check above keeps size() - 2 from wrapping round, as it is unsigned.
    const auto& lines = serial.modemLines();
    EXPECT_FALSE(lines[lines.size() - 2].dtr);
    EXPECT_FALSE(lines[lines.size() - 2].rts);
    EXPECT_TRUE(serial.dtr());
    EXPECT_FALSE(serial.rts());
    EXPECT_FALSE(serial.isOpen());
}

TEST_F(ComDriverTest, OpenAndSetParamsEachLetTheLineSettle) {
    ASSERT_TRUE(com.comOpen(1, ComKindInternal));
    // Opening moves the clock by 55 and the settings by another 55, so a byte written straight
    // afterwards is stamped 110: writing adds no wait.
    EXPECT_EQ(clock.now(), 55);
    com.comSetParams(1, 9600, 8, 1, 'N');
    EXPECT_EQ(clock.now(), 110);
    com.comWriteChar(1, 3);
    EXPECT_EQ(serial.sent(), (std::vector<SentByte>{{3, 110}}));
}

TEST_F(ComDriverTest, ReadNeverWaitsAndGivesBytesFromTheirTimeOn) {
    openPort1();
    const std::int64_t start = clock.now();
    // An empty read returns 0 at once; the unchanged clock shows that it did not wait for data.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(com.comReadChar(1), 0);
    EXPECT_EQ(clock.now(), start);

    serial.receiveAt(start + 100, "ab");
    // One step before the bytes are due nothing may be readable; the next step releases both.
    clock.advance(99);
    EXPECT_EQ(com.comReadChar(1), 0);
    clock.advance(1);
    EXPECT_EQ(readAll(), "ab");
}

TEST_F(ComDriverTest, WritesGoOutInOrderWithLineEnds) {
    openPort1();
    std::string every;
    // Every byte value is sent, including 0, CR and LF, to show that nothing is translated or
    // dropped. Only comWriteLine adds a line end.
    for (int b = 0; b < 256; ++b) every.push_back(static_cast<char>(b));
    com.comWriteString(1, every);
    com.comWriteLine(1, "MH L");
    com.comWriteChar(1, 253);
    EXPECT_EQ(serial.sentBytes(), every + "MH L\r\n\xfd");
}

TEST_F(ComDriverTest, NothingIsLostBeyondAFullReceiveRing) {
    openPort1();
    std::string burst;
    // Values run from 1 to 251 and then repeat, leaving out 0 because readAll would stop there.
    // The length is three full rings and five bytes more.
    for (int i = 0; i < 3 * static_cast<int>(ComRingSize) + 5; ++i)
        burst.push_back(static_cast<char>(1 + i % 251));
    serial.receiveAt(clock.now(), burst);
    // The ring holds exactly its size; the rest waits on the line side. The first read takes a
    // batch from the full ring.
    ASSERT_NE(com.comReadChar(1), 0);
    // The one read filled the ring and then moved ComReadBatch bytes out of it, so the count drops
    // by the batch and not by one.
    EXPECT_EQ(com.portState(1).receivedCount(), ComRingSize - ComReadBatch);
    // The first byte was used up by the ASSERT_NE read, so the comparison starts at the second.
    EXPECT_EQ(burst.substr(1), readAll());
}

TEST_F(ComDriverTest, SetParamsEmptiesTheRings) {
    openPort1();
    serial.receiveAt(clock.now(), "stale");
    // Reading one byte first brings the rest, "tale", into the driver, so the new settings have
    // something to discard.
    EXPECT_EQ(com.comReadChar(1), 's');
    com.comSetParams(1, 4800, 8, 1, 'N');
    EXPECT_EQ(com.comReadChar(1), 0);
    // The status is a set of bits, so the empty flag is tested with a mask.
    EXPECT_TRUE(com.portState(1).status & RxEmpty);
}

TEST_F(ComDriverTest, ReopenedPortStartsAfresh) {
    openPort1();
    serial.receiveAt(clock.now(), "old");
    EXPECT_EQ(com.comReadChar(1), 'o');
    com.comClose(1);
    openPort1();
    // The "ld" left unread before the close must not turn up in the new session.
    EXPECT_EQ(com.comReadChar(1), 0);
    serial.receiveAt(clock.now(), "new");
    EXPECT_EQ(readAll(), "new");
}
} // namespace

} // namespace vektnc
