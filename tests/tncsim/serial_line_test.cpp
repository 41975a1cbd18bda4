// SPDX-License-Identifier: GPL-2.0-or-later
#include "serial_line.h"

#include <gtest/gtest.h>

namespace vektnc::tncsim {
namespace {
// The terminal's end: takes at most `room` bytes until it reads them, and holds what it sent.
class FakePort : public LinePort {
public:
    bool terminalPresent() const override { return present; }
    std::size_t write(std::string_view bytes) override {
        const std::size_t put = std::min(bytes.size(), room);
        received.append(bytes.substr(0, put));
        room -= put;
        return put;
    }
    std::string read(std::size_t most) override {
        std::string bytes = sent.substr(0, most);
        sent.erase(0, bytes.size());
        return bytes;
    }
    bool present = true;
    std::size_t room = std::string::npos;
    std::string received; // what reached the terminal
    std::string sent;     // what the terminal sent and the TNC has not read
};

// Runs the line as the simulator's loop does, waking each millisecond, up to `ms` later
// (inclusive); what the TNC took from the terminal.
std::string runFor(SerialLine& line, std::int64_t& nowUs, std::int64_t ms) {
    std::string taken;
    for (const std::int64_t end = nowUs + ms * 1000; nowUs <= end; nowUs += 1000) {
        line.transmit(nowUs);
        taken += line.receive(nowUs);
    }
    return taken;
}

TEST(SerialLine, PacesBothWaysAtTenBitsAByte) {
    struct Case {
        int baud;
        std::size_t perSecond; // 0: no pace
    };
    for (const Case c : {Case{9600, 960}, Case{1200, 120}, Case{38400, 3840}, Case{0, 0}}) {
        SCOPED_TRACE(c.baud);
        FakePort port;
        SerialLine line(port, c.baud);
        std::int64_t now = 5'000'000;
        port.sent = std::string(10000, 'i');
        line.send(std::string(c.perSecond > 0 ? 2 * c.perSecond : 10000, 'o'), now);
        if (c.perSecond == 0) {
            EXPECT_EQ(port.received.size(), 10000u);
            EXPECT_EQ(line.receive(now).size(), 4096u) << "one read at a time";
            EXPECT_TRUE(line.canReceive(now));
            EXPECT_EQ(line.nextUs(now), -1);
            continue;
        }
        EXPECT_EQ(port.received.size(), 1u) << "the first byte goes at once";
        EXPECT_FALSE(line.canTransmit(now));
        EXPECT_GT(line.nextUs(now), now);
        // One second later the byte that starts then goes too.
        const std::string taken = runFor(line, now, 1000);
        EXPECT_EQ(port.received.size(), c.perSecond + 1);
        EXPECT_EQ(taken.size(), c.perSecond + 1);

        // An idle line gives no credit: after a pause the next bytes come at the pace again.
        runFor(line, now, 20'000);
        port.received.clear();
        line.send(std::string(1000, 'p'), now);
        runFor(line, now, 100);
        EXPECT_EQ(port.received.size(), c.perSecond / 10 + 1);
    }
}

TEST(SerialLine, PaceCatchesUpAfterALateWakeButNotAfterIdle) {
    FakePort port;
    SerialLine line(port, 9600); // 1041.67 us a byte
    std::int64_t now = 0;
    line.send(std::string(50, 'x'), now);
    now += 3000; // woke 3 ms late: the two bytes due meanwhile go together
    line.transmit(now);
    EXPECT_EQ(port.received.size(), 3u);
    now += 20'000; // far behind: a new run starts, no burst
    line.transmit(now);
    EXPECT_EQ(port.received.size(), 4u);
}

TEST(SerialLine, HoldsStopTakingInputAndXoffXonGoAheadOfOutput) {
    struct Case {
        Hold kind;
        const char* on;  // what the terminal receives when the hold starts
        const char* off; // and when it ends
    };
    for (const Case c : {Case{Hold::Xoff, "\x13", "\x11"}, Case{Hold::Cts, "", ""}}) {
        FakePort port;
        SerialLine line(port, 9600);
        std::int64_t now = 0;
        line.send("ab", now);
        ASSERT_EQ(port.received, "a");
        line.hold(c.kind, true, now);
        EXPECT_TRUE(line.held());
        EXPECT_EQ(line.ctsLow(), c.kind == Hold::Cts);
        port.sent = "typed";
        std::string taken = runFor(line, now, 100);
        EXPECT_EQ(taken, "");
        EXPECT_FALSE(line.canReceive(now));
        EXPECT_EQ(port.received, std::string("a") + c.on + "b") << "output goes on while held";
        EXPECT_EQ(port.sent, "typed") << "the terminal's bytes wait in the line";

        line.send("cd", now); // "c" goes, "d" waits for the pace
        line.hold(c.kind, false, now);
        EXPECT_FALSE(line.held());
        taken = runFor(line, now, 100);
        EXPECT_EQ(taken, "typed");
        EXPECT_EQ(port.received, std::string("a") + c.on + "bc" + c.off + "d");
    }
    // Each hold ends on its own.
    FakePort port;
    SerialLine line(port, 0);
    port.sent = "x";
    line.hold(Hold::Xoff, true, 0);
    line.hold(Hold::Cts, true, 0);
    line.hold(Hold::Xoff, false, 0);
    EXPECT_EQ(line.receive(0), "");
    line.hold(Hold::Cts, false, 0);
    EXPECT_EQ(line.receive(0), "x");
}

TEST(SerialLine, OutputWaitsForASlowTerminalAndIsLostWithoutOne) {
    FakePort port;
    SerialLine line(port, 0);
    port.room = 3;
    line.send("hello", 0);
    EXPECT_EQ(port.received, "hel");
    EXPECT_TRUE(line.canTransmit(0)) << "the rest waits for the terminal to read";
    port.room = 100;
    line.transmit(0);
    EXPECT_EQ(port.received, "hello");
    EXPECT_FALSE(line.canTransmit(0));

    port.room = 0;
    line.send("gone", 0);
    port.present = false; // the terminal closes the line with output waiting
    line.transmit(0);
    EXPECT_FALSE(line.canTransmit(0));
    line.send("nobody", 0);
    line.hold(Hold::Xoff, true, 0);
    port.present = true;
    port.room = 100;
    line.transmit(0);
    EXPECT_EQ(port.received, "hello") << "output without a terminal is lost";
}
} // namespace
} // namespace vektnc::tncsim
