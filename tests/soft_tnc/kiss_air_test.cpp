// SPDX-License-Identifier: GPL-2.0-or-later
// The KPC-3 interpreter over our link layer and KISS, against a fake KISS TNC whose far station
// is another of our stacks, in virtual time: the KPC-3's reports, data both ways, the KISS
// parameters at the start and on change, the monitor, a silent far station, a held terminal.

#include "platform/soft_tnc/kiss_air.h"

#include "kpc3/interpreter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vektnc {

namespace {

std::tm fixedTime() {
    std::tm t{};
    t.tm_year = 97;
    t.tm_mon = 2;
    t.tm_mday = 7;
    return t;
}

struct Terminal : kpc3::TerminalOutput {
    std::string shown;
    void toTerminal(std::string_view bytes) override { shown += bytes; }
    std::string take() { return std::exchange(shown, {}); }
};

// The far side of the KISS stream: a TNC that passes data frames to and from the air, where
// the station N0KN-1 runs another of our stacks. It records every KISS command it is given.
struct InMemoryKissTnc : Ax25Output {
    KissDecoder fromHost{0, Ax25MaxFrame};
    std::string toHost;
    std::string commands;           // the non-data frames the host sent, as bytes
    std::vector<std::string> aired; // the AX.25 frames the host sent, as sent
    bool silent = false;            // the far station hears nothing
    std::string received;
    std::vector<std::string> events;
    Ax25Stack far{*this};

    InMemoryKissTnc() {
        far.setLocalCalls({*ParseAx25Address("N0KN-1")});
        far.setIncoming(true, 4);
    }
    void transmit(std::string_view frame) override { AppendKissFrame(0, frame, toHost); }
    void linkEvent(const Ax25Event& event) override {
        if (event.kind == Ax25EventKind::DataReceived) received += event.data;
        if (event.kind == Ax25EventKind::Connected) events.push_back(event.incoming ? "in" : "up");
        if (event.kind == Ax25EventKind::Disconnected) events.push_back("down");
    }
    void fromAir(std::string_view bytes, Ax25Millis now) {
        // Commands are kept whole, FEND to FEND; data frames go on the air.
        for (std::size_t at = 0; at < bytes.size();) {
            const std::size_t end = bytes.find('\xC0', at + 1);
            const std::string_view piece =
                bytes.substr(at, end == std::string_view::npos ? end : end - at + 1);
            if (piece.size() > 2 && (static_cast<unsigned char>(piece[1]) & 0x0F) != 0) {
                commands += piece;
            }
            at += piece.size();
        }
        fromHost.push(bytes, [&](std::string_view frame) {
            aired.emplace_back(frame);
            if (!silent) far.receive(frame, now);
        });
    }
};

class KissAirTest : public ::testing::Test {
protected:
    KissAirTest() : tnc(options(), terminal, air) {
        air.attach(tnc);
        tnc.start();
        air.tncUp();
        run(0);
        type("ECHO OFF\r");
        terminal.take();
    }
    static kpc3::Options options() {
        kpc3::Options o;
        o.localTime = fixedTime;
        return o;
    }

    // Moves bytes and time on until `until`, or until nothing waits for time before it.
    void run(Ax25Millis until) {
        for (int step = 0; step < 100000; ++step) {
            bool moved = false;
            if (!air.toTnc().empty()) {
                const std::string bytes = std::exchange(air.toTnc(), {});
                kiss.fromAir(bytes, now);
                moved = true;
            }
            if (!kiss.toHost.empty()) {
                const std::string bytes = std::exchange(kiss.toHost, {});
                air.fromTnc(bytes, now);
                moved = true;
            }
            if (moved) continue;
            Ax25Millis next = until;
            for (const Ax25Millis t :
                 {air.nextDeadline(), tnc.nextDeadline(), kiss.far.nextDeadline().value_or(-1)}) {
                if (t >= 0 && t < next) next = t;
            }
            if (next <= now && next == until) return;
            now = std::max(now, next);
            air.tick(now);
            tnc.tick(now);
            kiss.far.tick(now);
            if (now >= until && air.toTnc().empty() && kiss.toHost.empty()) return;
        }
        FAIL() << "the exchange does not settle";
    }
    void type(std::string_view text) {
        air.advanceTo(now);
        tnc.fromTerminal(text, now);
        run(now);
    }
    std::string shownAfter(Ax25Millis ms) {
        run(now + ms);
        return terminal.take();
    }
    const Ax25LinkKey farKey{*ParseAx25Address("N0KN-1"), *ParseAx25Address("N0CALL")};

    Terminal terminal;
    KissAir air{0};
    kpc3::Interpreter tnc;
    InMemoryKissTnc kiss;
    Ax25Millis now = 0;
};

std::string kissCommand(int command, int value) {
    return std::string{'\xC0', static_cast<char>(command), static_cast<char>(value), '\xC0'};
}

TEST_F(KissAirTest, TheChannelParametersGoToTheTncAtTheStartAndWhenOneChanges) {
    EXPECT_EQ(kiss.commands, kissCommand(1, 30) + kissCommand(2, 63) + kissCommand(3, 10) +
                                 kissCommand(4, 5) + kissCommand(5, 0))
        << "TXDELAY, PERSIST, SLOTTIME, TXTAIL and FULLDUP as the KPC-3's defaults";
    kiss.commands.clear();
    type("TXDELAY 10\rFULLDUP ON\rFRACK 5\r");
    EXPECT_EQ(kiss.commands, kissCommand(1, 10) + kissCommand(5, 1));
    kiss.commands.clear();
    air.tncDown();
    air.tncUp();
    run(now);
    EXPECT_EQ(kiss.commands, kissCommand(1, 10) + kissCommand(2, 63) + kissCommand(3, 10) +
                                 kissCommand(4, 5) + kissCommand(5, 1))
        << "all again to a TNC that is back";
}

TEST_F(KissAirTest, AConnectTextBothWaysAndTheDisconnectAsAKpc3ReportsThem) {
    type("C N0KN-1\r");
    EXPECT_EQ(terminal.take(), "cmd:*** CONNECTED to N0KN-1\r\n");
    EXPECT_EQ(kiss.events, std::vector<std::string>{"in"});

    type("hello there\r");
    run(now + 5000);
    EXPECT_EQ(kiss.received, "hello there\r");
    kiss.far.send(farKey, "and back\r", now);
    EXPECT_EQ(shownAfter(5000), "and back\r\n");

    type("\x03");
    type("D\r");
    EXPECT_EQ(shownAfter(5000), "\r\ncmd:*** DISCONNECTED\r\ncmd:");
    EXPECT_EQ(kiss.far.linkCount(), 0u);
    EXPECT_EQ(air.nextDeadline(), -1) << "no timer left with no link";
}

TEST_F(KissAirTest, AStationThatConnectsToUsIsTakenAndDisconnectsFromItsEnd) {
    kiss.far.connect(farKey, {}, now);
    EXPECT_EQ(shownAfter(1000), "\a\a\a*** CONNECTED to N0KN-1\r\n");
    kiss.far.disconnect(farKey, now);
    EXPECT_EQ(shownAfter(1000), "*** DISCONNECTED\r\ncmd:");
}

TEST_F(KissAirTest, ADeadFarStationIsGivenUpAfterFrackTimesRetryWithTheKpc3sReports) {
    type("FRACK 2\rRETRY 3\r");
    terminal.take();
    kiss.silent = true;
    const Ax25Millis start = now;
    type("C N0KN-1\r");
    EXPECT_EQ(terminal.take(), "cmd:");
    run(start + 7999);
    EXPECT_EQ(terminal.take(), "") << "still trying before FRACK x (RETRY + 1)";
    EXPECT_EQ(shownAfter(1), "*** retry count exceeded\r\n*** DISCONNECTED\r\ncmd:");
    EXPECT_EQ(kiss.aired.size(), 4u) << "the SABM and three retries";

    // Up, then the far station goes silent with data outstanding.
    kiss.silent = false;
    type("C N0KN-1\r");
    terminal.take();
    kiss.silent = true;
    type("anyone there?\r");
    run(now + 10000);
    EXPECT_EQ(terminal.take(), "*** retry count exceeded\r\n*** DISCONNECTED\r\ncmd:");
}

TEST_F(KissAirTest, AHeldTerminalMakesTheLinkSayRnrAndTheDataWaitsAtTheFarEnd) {
    type("C N0KN-1\r");
    terminal.take();
    air.holdReceived(true);
    run(now);
    kiss.far.send(farKey, "wait for it", now);
    run(now + 20000);
    EXPECT_EQ(terminal.take(), "") << "nothing taken while held";
    EXPECT_TRUE(kiss.far.link(farKey) && kiss.far.link(farKey)->outstanding() > 0);
    air.holdReceived(false);
    EXPECT_EQ(shownAfter(5000), "wait for it");
}

TEST_F(KissAirTest, HeardFramesReachTheMonitorAndWhatIsNotDataIsIgnored) {
    Ax25Path via;
    via.push(*ParseAx25Address("W0XI"), true);
    kiss.far.sendUnproto(*ParseAx25Address("N0KN-1"), *ParseAx25Address("BEACON"), via,
                         Ax25PidNoLayer3, "Hi there");
    kiss.toHost += kissCommand(6, 1) + std::string("\xC0\x00\xDB\x41\xC0", 5);
    EXPECT_EQ(shownAfter(100), "N0KN-1>BEACON,W0XI*:\r\nHi there\r\n");
    EXPECT_EQ(air.kissCounters().notData, 1u);
    EXPECT_EQ(air.kissCounters().badEscape, 1u);
}

} // namespace

} // namespace vektnc
