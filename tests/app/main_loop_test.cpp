// SPDX-License-Identifier: GPL-2.0-or-later
// The main loop: typed characters, the command keys, received bytes, the clock and the quit
// prompt.

#include "app/main_loop.h"
#include "app/transmit_hold.h"
#include "dos_lines.h"
#include "files/print_log.h"
#include "files/recorders.h"
#include "platform/events/signal_events.h"
#include "platform/printer/printer.h"
#include "platform/terminal/keys.h"
#include "scoped_environment.h"
#include "screen/display_mode.h"
#include "screen/status_area.h"
#include "screen/windows.h"
#include "terminal_fixture.h"

#include <algorithm>
#include <fstream>

namespace vektnc {

namespace {
class MainLoop : public TerminalFixture {
protected:
    void SetUp() override { openTerminalWindow(); }
    // Runs the loop over the scripted keys, then quits with Alt-X and Y.
    void run() {
        keys.extended(Scan::AltX).type("Y");
        RunTerminal(ctx);
    }
};
} // namespace

TEST_F(MainLoop, TypedCharactersGoToTheTncAndAreEchoedInTheTypedColour) {
    ctx.config.TypedColour = PcColour::LightGreen;
    keys.type("hi").press(Key::Enter).type("x");
    run();
    EXPECT_EQ(serial.sentBytes(), "hi\rx");
    EXPECT_EQ(rowText(5, 1, 3), "hi ");
    EXPECT_EQ(attrAt(1, 5), 10);
    EXPECT_EQ(rowText(6, 1, 2), "x ");
    EXPECT_EQ(ctx.state.recorders.typedLine, "x");
}

TEST_F(MainLoop, SpaceFromColumn75BecomesACarriageReturn) {
    struct Case {
        int column;
        std::string sent;
    };
    for (const Case& c : {Case{74, " "}, Case{75, "\r"}, Case{80, "\r"}}) {
        serial.clearSent();
        ctx.state.recorders.typedLine = "ab";
        ctx.screen.gotoXY(c.column, 3);
        keys.type(" ");
        run();
        EXPECT_EQ(serial.sentBytes(), c.sent) << "column " << c.column;
        if (c.sent == "\r") {
            EXPECT_EQ(ctx.screen.whereX(), 1);
            EXPECT_EQ(ctx.screen.whereY(), 4);
            EXPECT_EQ(ctx.state.recorders.typedLine, "") << "the line is complete";
        }
    }
}

TEST_F(MainLoop, BackspaceIsAlwaysSentAndErasesOnScreen) {
    keys.press(Key::Backspace).type("ab").press(Key::Backspace);
    run();
    EXPECT_EQ(serial.sentBytes(), "\bab\b");
    EXPECT_EQ(rowText(5, 1, 3), "a  ");
    EXPECT_EQ(ctx.screen.whereX(), 2);
    EXPECT_EQ(ctx.state.recorders.typedLine, "a");
}

TEST_F(MainLoop, BackspaceInTheFirstColumnWritesASpaceAndStays) {
    ctx.screen.gotoXY(1, 2);
    ctx.screen.write("Q");
    ctx.screen.gotoXY(1, 2);
    keys.press(Key::Backspace);
    run();
    EXPECT_EQ(rowText(6, 1, 1), " ");
    EXPECT_EQ(ctx.screen.whereX(), 1);
}

TEST_F(MainLoop, SwallowedKeysDoNothingAtAll) {
    for (std::uint8_t code : {Key::Tab, Key::Esc, Key::Ctrl('X'), std::uint8_t{240},
                              std::uint8_t{253}, Key::Ctrl('A'), std::uint8_t{31}}) {
        keys.press(code);
    }
    run();
    EXPECT_EQ(serial.sentBytes(), "");
    EXPECT_EQ(rowText(5), std::string(80, ' '));
    EXPECT_EQ(ctx.state.recorders.typedLine, "");
}

TEST_F(MainLoop, CtrlCIsSentAndShownOnALineOfItsOwn) {
    keys.type("a").press(3).type("b");
    run();
    EXPECT_EQ(serial.sentBytes(), "a\x03"
                                  "b");
    EXPECT_EQ(rowText(5, 1, 10), "a<CTRL-C> ");
    EXPECT_EQ(attrAt(2, 5), 15);
    EXPECT_EQ(rowText(6, 1, 2), "b ");
    EXPECT_EQ(ctx.state.recorders.typedLine, "a\x03"
                                             "b");
}

TEST_F(MainLoop, TypedLineBufferKeepsTheFirst255Characters) {
    keys.type(std::string(300, 'k'));
    run();
    EXPECT_EQ(serial.sentBytes().size(), 300u);
    EXPECT_EQ(ctx.state.recorders.typedLine.size(), 255u);
}

TEST_F(MainLoop, QuitPromptNoOrEscapeLeavesEverythingAsItWas) {
    ctx.screen.write("before");
    const std::string row = rowText(10);
    for (std::uint8_t answer : {std::uint8_t{'N'}, std::uint8_t{'n'}, Key::Esc}) {
        keys.extended(Scan::AltX).type("z").press(answer);
    }
    keys.type("!");
    run();
    EXPECT_EQ(rowText(10), row);
    EXPECT_EQ(serial.sentBytes(), "!") << "the answers are not sent";
    EXPECT_EQ(rowText(5, 1, 7), "before!");
}

TEST_F(MainLoop, QuitPromptShowsItsQuestion) {
    keys.extended(Scan::AltX).at(500).type("y");
    RunTerminal(ctx);
    ASSERT_FALSE(console.history.empty());
    EXPECT_EQ(console.rowOf(console.history.size() - 1, 10).substr(31, 19), "Quit to Dos? [Y/N] ");
    EXPECT_EQ(ctx.screen.textAttr() & 0x70, 0) << "the background is black after Y";
}

TEST_F(MainLoop, CommandKeys) {
    ctx.screen.write("some text");
    keys.extended(Scan::AltC);
    run();
    EXPECT_EQ(rowText(5), std::string(80, ' ')) << "Alt-C clears the terminal window";
    EXPECT_EQ(serial.sentBytes(), "");

    ctx.screen.poke(1, 1, 'Z', 7);
    ctx.screen.write("more");
    keys.press(Key::Ctrl('R'));
    run();
    EXPECT_EQ(rowText(1, 1, 5), "ALT-X") << "Ctrl-R draws the status area again";
    EXPECT_EQ(rowText(5), std::string(80, ' '));
    EXPECT_EQ(serial.sentBytes(), "");
}

TEST_F(MainLoop, CallbookLookupWithoutCallbook) {
    ctx.config.Callbook = "NONE";
    keys.press(Key::Ctrl('T'));
    const std::int64_t start = clock.now();
    run();
    EXPECT_EQ(clock.now() - start, 3000);
    EXPECT_EQ(console.rowOf(0, 7).substr(5, 23), " No Callbook Specified ");
    EXPECT_EQ(serial.sentBytes(), "");
}

TEST_F(MainLoop, ReceivedBytesAreShownInTheReceivedColour) {
    ctx.config.ReceivedColour = PcColour::LightCyan;
    serial.receiveAt(0, "cmd:");
    keys.at(clock.now() + 100);
    run();
    EXPECT_EQ(rowText(5, 1, 4), "cmd:");
    EXPECT_EQ(attrAt(1, 5), 11);
}

// Every pass sets the received colour, bytes or none: the fields and the window that are
// cleared later take it, not the colour a key's action left.
TEST_F(MainLoop, EveryPassSetsTheReceivedColourThatLaterClearsTake) {
    ScopedEnvironment environment;
    environment.set("VEKTNC_LPT1", "printer.out");
    OpenPrinter(ctx);
    keys.press(Key::Ctrl('P')).extended(Scan::AltL).press(Key::Ctrl('P')).extended(Scan::AltL);
    std::vector<int> logField;
    keys.then([&] {
        for (int column = 1; column <= 16; ++column) logField.push_back(attrAt(column, 3));
    });
    keys.extended(Scan::AltL).extended(Scan::AltC);
    run();
    PrinterOf(ctx).close();
    EXPECT_EQ(logField, std::vector<int>(16, 11)) << "the closed log's field";
    EXPECT_EQ(attrAt(1, 5), 11) << "the window cleared after the log opened";
}

TEST_F(MainLoop, BytesAfterAReceivedZeroAreShownWithoutWaitingForAKey) {
    clock.set(1997, 3, 7, 9, 5, 2); // the clock needs no pass for 59 s
    serial.receiveAt(0, std::string("\0AB", 3));
    std::string shownBeforeTheKey;
    keys.at(50'000).then([&] { shownBeforeTheKey = rowText(5, 1, 3); });
    run();
    EXPECT_EQ(shownBeforeTheKey, "AB ");
}

TEST_F(MainLoop, IdleLoopSleepsAndKeepsTheClockCurrent) {
    clock.set(1997, 3, 7, 9, 5, 30);
    ShowClock(ctx.screen, ctx.now());
    keys.at(150'000).extended(Scan::AltX).type("Y");
    RunTerminal(ctx);
    EXPECT_EQ(rowText(2, 70, 74), "09:07");
    EXPECT_LE(activity.waits, 6) << "one sleep a minute, not a spin";
}

// At the line's pace (16 bytes every 17 ms, as a USB adapter hands over what a 9600-baud TNC
// sends) the loop lets the bytes after a burst's first packets gather: it reads and paints
// about 25 times a second, not for every packet. The first packet shows as it comes, a key
// still ends a gathering sleep at once, every byte is shown in order, and once the line is
// quiet the loop sleeps watching it again.
TEST_F(MainLoop, BytesAtTheLinesPaceGatherBetweenPaints) {
    clock.set(1997, 3, 7, 9, 5, 2); // the minute does not turn meanwhile
    serial.offerWatch();
    const std::int64_t start = clock.now() + 1000;
    std::string text;
    for (int line = 0; line < 10; ++line)
        text += "N0KN>APRS:line " + std::to_string(line) + std::string(30, '.') + "\r\n";
    for (std::size_t at = 0, i = 0; at < text.size(); at += 16, ++i)
        serial.receiveAt(start + 17 * static_cast<std::int64_t>(i), text.substr(at, 16));
    const std::int64_t lastPacket = start + 17 * static_cast<std::int64_t>(text.size() / 16);
    keys.at(start + 205).type("k");
    keys.at(start + 3000);
    run();

    ASSERT_EQ(serial.sent().size(), 1u);
    EXPECT_EQ(serial.sent()[0].ms, start + 205) << "a key waits for no gathering";
    const auto firstPaint = std::lower_bound(console.times.begin(), console.times.end(), start);
    ASSERT_NE(firstPaint, console.times.end());
    EXPECT_EQ(*firstPaint, start) << "a burst's first packet shows at once";
    const auto paintsWhileStreaming =
        std::upper_bound(console.times.begin(), console.times.end(), lastPacket) - firstPaint;
    EXPECT_LE(paintsWhileStreaming, (lastPacket - start) / 40 + 3) << "not a paint a packet";
    EXPECT_GE(paintsWhileStreaming, (lastPacket - start) / 40 - 1);

    std::string shown;
    for (int row = 5; row <= 14; ++row) {
        std::string line = rowText(row);
        line.erase(line.find_last_not_of(' ') + 1);
        std::erase(line, 'k'); // the echo of the key, among the received text
        shown += line + "\r\n";
    }
    EXPECT_EQ(shown, text);

    int sleepsOnceQuiet = 0;
    for (std::size_t i = 0; i < activity.sleptAt.size(); ++i) {
        if (activity.sleptAt[i] <= lastPacket + 100) continue;
        ++sleepsOnceQuiet;
        EXPECT_TRUE(activity.watchedLine[i]) << "at " << activity.sleptAt[i];
    }
    EXPECT_LE(sleepsOnceQuiet, 2) << "no gathering while nothing comes";
}

// A received NUL is a byte: it does not make the loop think nothing waits, and what comes
// after it in the same line is shown at once, not at the next minute.
TEST_F(MainLoop, NulBytesMidLineHoldNothingBack) {
    serial.receiveAt(0, "abc" + std::string(40, '\0') + "def\r\n");
    std::string shown;
    keys.at(500).then([&] { shown = rowText(5, 1, 7); });
    run();
    EXPECT_EQ(shown, "abcdef ");
    EXPECT_EQ(ctx.state.received.receivedLine, "\n") << "the NULs are not kept";
}

// A pop-up over the turn of a minute (Ctrl-T's three-second notice) leaves the clock stale
// only until the loop runs again.
TEST_F(MainLoop, ClockIsShownAgainAfterAPopupOverTheTurnOfTheMinute) {
    clock.set(1997, 3, 7, 9, 5, 59);
    ctx.config.Callbook = "NONE";
    keys.at(500).press(Key::Ctrl('T'));
    std::string clockField;
    keys.at(5000).then([&] { clockField = rowText(2, 70, 74); });
    run();
    EXPECT_EQ(clockField, "09:06");
}

// While the terminal is too small to show the picture, a key typed blind is dropped with the
// bell: it is never sent later. Once the picture shows, keys go out as usual.
TEST_F(MainLoop, KeysTypedWhileThePictureCannotBeSeenAreDroppedWithTheBell) {
    console.tooSmallUntil(clock, 5000);
    keys.at(1000).type("ab");
    keys.at(6000).type("c");
    run();
    EXPECT_EQ(serial.sentBytes(), "c");
    EXPECT_EQ(serial.sent().at(0).ms, 6000);
    EXPECT_EQ(console.bells, 2u);
}

// Alt-Z in a 25-row window: the 50-line picture cannot be shown, and Alt-Z switches back.
TEST_F(MainLoop, AltZSwitchesBackFromAModeTheTerminalCannotShow) {
    console.terminalRows = 25;
    keys.at(1000).extended(Scan::AltZ);
    bool hidden = false;
    keys.at(2000).then([&] { hidden = !console.showsPicture(); });
    keys.type("x").at(3000).extended(Scan::AltZ).at(4000).type("y");
    run();
    EXPECT_TRUE(hidden);
    EXPECT_EQ(ctx.state.displayMode, DisplayMode::CGA);
    EXPECT_TRUE(console.showsPicture());
    EXPECT_EQ(serial.sentBytes(), "y") << "the key typed blind is not sent";
    EXPECT_EQ(console.bells, 1u);
}

// Alt-X while the picture cannot be shown ends the program in order, without its prompt: the
// TNC gets the exit sequence and the exit code is 0.
TEST_F(MainLoop, AltXWhileThePictureCannotBeSeenEndsInOrder) {
    console.terminalRows = 24;
    const OnTermination orderly(
        [this](int signal) { std::ofstream(".ended-by") << signal << ' ' << serial.sentBytes(); });
    keys.at(1000).extended(Scan::AltX);
    EXPECT_EXIT(run(), testing::ExitedWithCode(0), "");
    EXPECT_EQ(readFile(".ended-by"), "0 ");
}

// The TNC holds transmission while the transmit ring is full: the loop goes on showing what
// it receives, keeps the keys typed meanwhile in order, says after two seconds that the TNC
// holds transmission, and again when it lets go; then the kept keys go out.
class TransmitHeld : public MainLoop {
protected:
    void SetUp() override {
        MainLoop::SetUp();
        serial.holdTransmitUntil(10'000);
        ctx.com.comWriteString(1, std::string(ComRingSize, 'p'));
        ASSERT_TRUE(ctx.com.transmitFull(1));
    }
    // The window's rows that hold text, as text without the trailing blanks.
    std::vector<std::string> windowRows() const {
        std::vector<std::string> rows;
        for (int row = 5; row <= 25; ++row) {
            std::string text = rowText(row);
            text.erase(text.find_last_not_of(' ') + 1);
            if (!text.empty()) rows.push_back(text);
        }
        return rows;
    }
    TransmitHold hold{ctx};
};

TEST_F(TransmitHeld, ReceivedTextShowsKeysWaitInOrderAndNoticesTellTheHold) {
    keys.at(100).type("ab");
    serial.receiveAt(500, "hello\r\n");
    keys.at(1000).type("cd");
    std::vector<std::string> during;
    std::size_t sentDuring = 0;
    keys.at(3000).then([&] {
        during = windowRows();
        sentDuring = serial.sent().size();
    });
    keys.at(12'000);
    run();
    EXPECT_EQ(sentDuring, 0u) << "nothing leaves while the TNC holds";
    ASSERT_EQ(during.size(), 2u);
    EXPECT_EQ(during[0], "hello");
    EXPECT_EQ(during[1], "*** The TNC is holding transmission; what you type is kept (Alt-X "
                         "quits)");
    const std::string sent = serial.sentBytes();
    EXPECT_EQ(sent.substr(ComRingSize), "abcd") << "every key, in order";
    EXPECT_GE(serial.sent()[ComRingSize].ms, 10'000);
    const std::vector<std::string> after = windowRows();
    ASSERT_EQ(after.size(), 4u);
    EXPECT_EQ(after[2], "*** The TNC takes transmission again");
    EXPECT_EQ(after[3], "abcd");
}

TEST_F(TransmitHeld, AShortHoldGivesNoNotice) {
    serial.holdTransmitUntil(1500);
    keys.at(100).type("ab");
    keys.at(3000);
    run();
    EXPECT_EQ(serial.sentBytes().substr(ComRingSize), "ab");
    EXPECT_EQ(windowRows(), std::vector<std::string>{"ab"});
}

// A connect report that arrives while a pop-up's write waits for the TNC (Alt-A's connect
// command) waits in turn: the pop-up stays as drawn and the log stays shut; once the write has
// gone and the pop-up closed, the report opens the log, which records its line, and the
// terminal window shows it where the pop-up was.
TEST_F(TransmitHeld, AConnectReportDuringAPopupsHeldWriteWaitsForThePopupToClose) {
    ctx.config.AutoLogging = 'Y';
    writeFile("vektnc.dir", DosLines({"K1ABC"}));
    keys.at(100).extended(Scan::AltA).type("1");
    serial.receiveAt(500, "*** CONNECTED to K1ABC\r\n");
    const auto popup = [this] {
        std::vector<std::string> rows;
        for (int row = 5; row <= 18; ++row) rows.push_back(rowText(row, 20, 35));
        return rows;
    };
    std::vector<std::string> drawn, held;
    bool logOpenHeld = true;
    keys.at(200).then([&] { drawn = popup(); });
    keys.at(3000).then([&] {
        held = popup();
        logOpenHeld = ctx.state.recorders.logOpen;
    });
    keys.at(12'000);
    run();
    ASSERT_EQ(drawn.size(), 14u);
    EXPECT_EQ(drawn[1].substr(1, 14), "-= Connects =-");
    EXPECT_EQ(held, drawn) << "nothing received reaches the pop-up";
    EXPECT_FALSE(logOpenHeld) << "the report waits for the pop-up to close";
    EXPECT_EQ(serial.sentBytes().substr(ComRingSize), "C K1ABC\r");
    EXPECT_TRUE(ctx.state.connection.connected);
    ASSERT_TRUE(ctx.state.recorders.logOpen);
    ctx.flushRecorders();
    const CalendarDate date = ctx.today();
    EXPECT_NE(readFile(LogFileName(date.month, date.day)).find("*** CONNECTED to K1ABC"),
              std::string::npos);
    const std::vector<std::string> after = windowRows();
    EXPECT_NE(std::find(after.begin(), after.end(), "*** CONNECTED to K1ABC"), after.end());
    EXPECT_EQ(popup()[1].find("Connects"), std::string::npos) << "the pop-up is gone";
}

// Alt-X reaches the quit prompt during a hold that never ends; "N" goes back to waiting with
// the kept keys, "Y" ends the program within a few seconds although nothing can be sent.
TEST_F(TransmitHeld, TheQuitPromptIsReachableAndEndsTheProgram) {
    std::string commands;
    for (int i = 0; i < 22; ++i) commands += "\r\n";
    writeFile("Autocmd.Tnc", commands);
    serial.holdTransmitUntil(-1);
    keys.at(100).type("a").extended(Scan::AltX).type("n");
    keys.at(1000).type("b").extended(Scan::AltX).type("y");
    ProgramEndHook stamp{[this] { std::ofstream(".ended-at") << clock.now(); }};
    EXPECT_EXIT(RunTerminal(ctx), testing::ExitedWithCode(0), "");
    EXPECT_EQ(bytesOf(wireAtExit()), "") << "the TNC took nothing";
    EXPECT_LE(std::stoll(readFile(".ended-at")), 1000 + 5000);
    EXPECT_EQ(screenAtExit()[0].substr(0, 24), "Thank you for using the ");
}

} // namespace vektnc

namespace vektnc {

TEST_F(MainLoop, RemoteModeOnF10KeepsTheClockAndSleepsUntilEsc) {
    clock.set(1997, 3, 7, 9, 5, 30);
    ShowClock(ctx.screen, ctx.now());
    serial.receiveAt(1000, "/INFO\r");
    keys.extended(Scan::F10).at(150'000).press(Key::Esc).at(151'000).type("x");
    run();
    const std::string sent = serial.sentBytes();
    EXPECT_TRUE(sent.starts_with("\x03\rMONITOR OFF\rUSERS 1\rRING OFF\rInformation\r")) << sent;
    EXPECT_TRUE(sent.ends_with("\r\rx")) << "Esc sends CR; the main loop takes keys again";
    EXPECT_EQ(rowText(2, 70, 74), "09:08") << "Esc at 09:08:00 finds the clock current";
    EXPECT_LE(activity.waits, 8) << "one sleep a minute, not a spin";
}

TEST_F(MainLoop, MiniMenuOnAltI) {
    keys.extended(Scan::AltI).type("3");
    run();
    EXPECT_EQ(serial.sentBytes(), std::string("\x03\r\nD\r\n\rD\r\n\r\r\r\n"));
}

} // namespace vektnc
