// SPDX-License-Identifier: GPL-2.0-or-later
// Remote mode: the entry commands and greeting, the four slash commands at every position, the
// reports in its own loop, Esc, and that nothing else a station sends changes anything.

#include "app/transmit_hold.h"
#include "files/recorders.h"
#include "keyed_sound.h"
#include "platform/terminal/keys.h"
#include "remote_mode/remote_mode.h"
#include "screen/status_area.h"
#include "screen/windows.h"
#include "station_bytes.h"
#include "terminal_fixture.h"

namespace vektnc {

namespace {
const std::string Entry = "\x03\rMONITOR OFF\rUSERS 1\rRING OFF\r";
const std::string Help = "Hello Bob,\r\rYour commands available . . .\r\r"
                         "   /HELP                This Help Screen\r"
                         "   /INFO                Station Information\r"
                         "   /VER                 Information about this version of VEKTNC\r"
                         "   /PAGE                Page the system operator.\r\r";
const std::string Info = "Information\r===========\r"
                         "This station is using the KORVAN TNC Packet Terminal\r\r";
const std::string Version = "Verson Information\r==================\r\r"
                            "N0CALL Station Using The KORVAN TNC Packet Terminal v7.2a\r"
                            "Compiled on 01/08/97\r\r";
const std::string PageStart = "\r\nVEKTNC => Paging \r\n";
const std::string PageTimeOut = "\rVEKTNC => Sorry, N0CALL did not answer your page.\r\n";

class Remote : public TerminalFixture {
protected:
    void SetUp() override {
        openTerminalWindow();
        ctx.config.OwnCallsign = "N0CALL";
        writeFile("STATION.DAT", StationBytes("Bob", "W1AW") + StationBytes("Ann", "K1ABC"));
        ctx.state.connection.stationName = "Bob";
    }
    // Runs remote mode over what arrives until `escAt`, when Esc is pressed.
    void run(std::int64_t escAt) {
        keys.at(escAt).press(Key::Esc);
        RemoteMode(ctx, LoopWork{[this] {
                                     ++periodicPasses;
                                     ctx.state.second = ctx.now().second;
                                 },
                                 [this] {
                                     ++waits;
                                     ctx.waitForActivity(60000);
                                 }});
    }
    // What went to the TNC between the entry commands and the CR of the exit.
    std::string replies() const {
        std::string sent = serial.sentBytes();
        EXPECT_TRUE(sent.starts_with(Entry)) << sent;
        EXPECT_TRUE(sent.ends_with("\r")) << sent;
        if (sent.size() < Entry.size() + 1) return {};
        return sent.substr(Entry.size(), sent.size() - Entry.size() - 1);
    }
    int periodicPasses = 0;
    int waits = 0;
};
} // namespace

TEST_F(Remote, EntryPreparesTheTncAndWaitsEscSendsOneCr) {
    run(1000);
    EXPECT_EQ(serial.sentBytes(), Entry + "\r");
    EXPECT_EQ(rowText(5, 1, 16), " Waiting . . .  ");
    EXPECT_EQ(attrAt(2, 5), 12) << "light red";
    EXPECT_EQ(ctx.screen.textAttr(), 10) << "light green afterwards";
    EXPECT_GT(periodicPasses, 0);
    EXPECT_GT(waits, 0) << "an idle loop sleeps";
}

TEST_F(Remote, EntryWhileConnectedGoesToConverseModeAndGreets) {
    ctx.state.connection.connected = true;
    run(1000);
    EXPECT_EQ(replies(), "CONV\rHello Bob, Welcome to the VEKTNC Remote Mode\r");
    EXPECT_EQ(rowText(5, 1, 19), " Already Connected!");
    EXPECT_EQ(rowText(6, 1, 45), "Hello Bob, Welcome to the VEKTNC Remote Mode ");
    EXPECT_EQ(attrAt(1, 6), 14) << "the greeting in yellow";
}

TEST_F(Remote, CommandsAreAnsweredAtEveryPositionInTheirOrder) {
    struct Case {
        std::string line;
        std::string replies;
    };
    const Case cases[] = {
        {"/HELP\r", Help},
        {"/help\r", Help},
        {"/Info\r", Info},
        {"/VERSION please\r", Version},
        {"hi there, /ver and /info\r", Version + Info},
        {"/HELP/HELP\r", Help + Help},
        {"/PAGER\r", PageStart + PageTimeOut},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        serial.clearSent();
        serial.receiveAt(clock.now() + 100, c.line);
        run(clock.now() + 30000);
        EXPECT_EQ(replies(), c.replies);
        EXPECT_EQ(ctx.state.received.receivedLine, "");
    }
}

// A received NUL is dropped, as the main loop drops it: not kept in the line.
TEST_F(Remote, AReceivedZeroIsDroppedBeforeAndInsideACommand) {
    serial.receiveAt(100, std::string("\0/INFO\r/HE\0LP\r", 14));
    std::string repliedBeforeEsc;
    keys.at(50'000).then([&] { repliedBeforeEsc = serial.sentBytes().substr(Entry.size()); });
    run(50'000);
    EXPECT_EQ(repliedBeforeEsc, Info + Help);
}

TEST_F(Remote, RepliesAreShownAsTheyAreSent) {
    serial.receiveAt(100, "/INFO\r");
    run(1000);
    EXPECT_EQ(rowText(6, 1, 12), "Information ");
    EXPECT_EQ(rowText(7, 1, 12), "=========== ");
    EXPECT_EQ(rowText(8, 1, 52), "This station is using the KORVAN TNC Packet Terminal");
    EXPECT_EQ(ctx.screen.whereY(), 6) << "after the empty line";
}

TEST_F(Remote, EachConnectionIsGreetedWithItsOwnNameAndADisconnectClearsIt) {
    ctx.config.AutoLogging = 'Y';
    serial.receiveAt(100, "*** CONNECTED to W1AW\r")
        .receiveAt(200, "*** DISCONNECTED\r")
        .receiveAt(300, "*** CONNECTED to N9ZZZ\r");
    run(1000);
    EXPECT_EQ(replies(), "Hello Bob, Welcome to the VEKTNC Remote Mode\r"
                         "Hello <Unknown>, Welcome to the VEKTNC Remote Mode\r");
    EXPECT_TRUE(ctx.state.connection.connected);
    EXPECT_EQ(ctx.state.connection.connectedCallShort, "N9ZZZ");
    EXPECT_TRUE(ctx.state.recorders.logOpen) << "opened again by the second connect";
    const std::string log = readFile(LogFileName(3, 7));
    EXPECT_EQ(log.find("CONNECTED"), std::string::npos) << "remote mode logs no received line";
}

TEST_F(Remote, ReceivedLinesAreNeitherRecordedNorCounted) {
    ToggleLog(ctx);
    const std::string logBefore = readFile(LogFileName(3, 7));
    ctx.state.recorders.counterOn = true;
    serial.receiveAt(100, "some text\r/VER\r");
    run(1000);
    EXPECT_EQ(readFile(LogFileName(3, 7)), logBefore);
    EXPECT_EQ(ctx.state.recorders.transmissionCount, 0);
}

// While a write of the mode waits for a TNC that holds transmission, what arrives meanwhile is
// taken as the mode takes it: a command is answered once the TNC takes text again, and the
// line goes to no recorder.
TEST_F(Remote, WhatArrivesWhileTheTncHoldsTransmissionIsTakenAsTheModeTakesIt) {
    ToggleLog(ctx);
    const std::string logBefore = readFile(LogFileName(3, 7));
    const TransmitHold hold(ctx);
    serial.holdTransmitUntil(5'000);
    ctx.com.comWriteString(1, std::string(ComRingSize, 'p'));
    ASSERT_TRUE(ctx.com.transmitFull(1));
    serial.receiveAt(1'000, "/INFO\r");
    run(20'000);
    EXPECT_NE(serial.sentBytes().find(Info), std::string::npos) << serial.sentBytes();
    EXPECT_EQ(readFile(LogFileName(3, 7)), logBefore);
}

TEST_F(Remote, APartialLineIsContinuedAcrossTheModes) {
    ctx.state.received.receivedLine = "/IN";
    serial.receiveAt(100, "FO\rha");
    run(1000);
    EXPECT_EQ(replies(), Info);
    EXPECT_EQ(ctx.state.received.receivedLine, "ha");
}

TEST_F(Remote, KeysOtherThanEscGoNowhere) {
    keys.at(100).type("abc/HELP").press(Key::Enter).extended(Scan::F1).extended(Key::Esc);
    run(1000);
    EXPECT_EQ(replies(), "");
    EXPECT_EQ(clock.now(), 1000) << "an extended key with Esc's code does not end the mode";
    EXPECT_EQ(ctx.state.keyActivity.lastKey, Key::Esc);
}

// A station on the air reaches only the four fixed replies: nothing else it sends changes the
// state, the files, what goes to the TNC or the screen outside the terminal window.
TEST_F(Remote, NothingElseAStationSendsChangesAnything) {
    ctx.state.connection.connected = true;
    ctx.state.vekMonitoring = true;
    const std::string statusBefore = rowText(1) + rowText(2) + rowText(3) + rowText(4);
    const std::string hostile[] = {
        "\x1b[2J\x1b]0;owned\x07\x1b[?1049l\r", // escape sequences
        std::string(300, 'A') + "/HELP\r",      // a command past the line's 255 characters
        "\xfd\xf0\xfd\r",                       // the signalling bytes
        "/HEL /PAG /VE /INF / HELP /HE LP\r",   // near misses
        "** CONNECTED to K1ABC\r*** CONNECTE to K1ABC\r*** DISCONNECTE\r",
    };
    std::int64_t at = 100;
    for (const std::string& text : hostile) serial.receiveAt(at += 100, text);
    run(at + 1000);
    EXPECT_EQ(replies(), "CONV\rHello Bob, Welcome to the VEKTNC Remote Mode\r")
        << "the greeting at entry alone";
    EXPECT_TRUE(ctx.state.connection.connected);
    EXPECT_EQ(ctx.state.connection.stationName, "Bob");
    EXPECT_FALSE(ctx.state.recorders.logOpen);
    EXPECT_TRUE(speaker.played().empty()) << "no page, no station found";
    EXPECT_EQ(rowText(1) + rowText(2) + rowText(3) + rowText(4), statusBefore);
    EXPECT_EQ(ctx.state.received.receivedLine, "");
}

TEST_F(Remote, SignallingBytesAreShownAsTheyAre) {
    serial.receiveAt(100, "a\xfd\xf0z");
    run(1000);
    EXPECT_EQ(rowText(6, 1, 5), "a\xfd\xf0z ");
    EXPECT_EQ(ctx.state.received.receivedLine, "a\xfd\xf0z");
}

} // namespace vektnc
