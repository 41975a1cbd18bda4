// SPDX-License-Identifier: GPL-2.0-or-later
// Received bytes: what is shown and kept, the special bytes, the string alert, the connect and
// disconnect reports and the order in which a line reaches the recorders.

#include "alerts/signalling.h"
#include "alerts/string_alert.h"
#include "app/received_data.h"
#include "files/recorder_marks.h"
#include "files/recorders.h"
#include "keyed_sound.h"
#include "platform/terminal/keys.h"
#include "screen/status_area.h"
#include "screen/windows.h"
#include "terminal_fixture.h"

#include <algorithm>
#include <utility>

namespace vektnc {

namespace {
// Drives received bytes through ProcessReceivedByte and checks what they leave in one shared
// context: the terminal window, the collected line, the connection fields, the recorders, the
// speaker and the serial line. Bytes are drawn as they arrive, while connect reports and the
// string alert go by the collected line, which a CR empties. State set in one pass of a loop lasts
// into the next unless the test resets it. One test sends a whole stream through TakeReceivedBytes
// instead and holds the result against a screen written byte by byte.
class Received : public TerminalFixture {
protected:
    void SetUp() override {
        DrawStatusArea(ctx.screen);
        RestoreTerminalWindow(ctx.screen);
        writeFile("STATION.DAT", ""); // no station named: the lookup shows <Unknown>
    }
    // The view carries its own length, so a NUL inside a std::string argument is passed on like
    // any other byte; a plain literal would end at it.
    void receive(std::string_view bytes) {
        for (char c : bytes) ProcessReceivedByte(ctx, static_cast<std::uint8_t>(c));
    }
    // The day's log, named for the fake clock's date.
    std::string log() {
        // The flush comes first because the file is read back from disk, where bytes still held by
        // a recorder would be missing.
        ctx.flushRecorders();
        return readFile(LogFileName(3, 7));
    }
    // A count of 0 gives the empty string, which is also what a silent speaker yields, so one
    // comparison serves both matching and non-matching lines.
    std::string cqTunes(int count) const {
        std::string tunes;
        for (int i = 0; i < count; ++i) tunes += CqKeyed;
        return tunes;
    }
};
} // namespace

TEST_F(Received, ConnectReportsAnywhereInTheLineGiveBothCallsignForms) {
    struct Case {
        std::string line;
        bool connected;
        // "*** CONNECTED to " takes 17 of the window's 25 characters, which leaves 8 for longForm,
        // the CR among them when the callsign is short enough. In these rows shortForm is longForm
        // without its last character: "W1AW\r" gives "W1AW", and "VE3ABCDE" gives "VE3ABCD".
        std::string shortForm, longForm;
    };
    // The report is found in either case of letters and behind other text, and the callsign is
    // stored in capitals. The last two rows each lack one character of "*** CONNECTED", which is
    // enough for no report at all.
    const Case cases[] = {
        {"*** CONNECTED to W1AW\r", true, "W1AW", "W1AW\r"},
        {"*** connected to ab1cd\r", true, "AB1CD", "AB1CD\r"},
        {"cmd:*** CONNECTED to W1AW\r", true, "W1AW", "W1AW\r"},
        // The 25-character window ends on an 8-character callsign, or cuts a longer one.
        {"*** CONNECTED to VE3ABCDE\r", true, "VE3ABCD", "VE3ABCDE"},
        {"*** CONNECTED to VE3ABCDEF-12\r", true, "VE3ABCD", "VE3ABCDE"},
        {"*** CONNECTED to W1AW VIA K1ABC\r", true, "W1AW VI", "W1AW VIA"},
        // A second report in the line counts as well, and comes last.
        {"*** CONNECTED to K1ABC *** CONNECTED to W1AW\r", true, "W1AW", "W1AW\r"},
        {"*** CONNECTED\r", true, "", ""},
        {"*** CONNECTED to \r", true, "", "\r"},
        {"*** CONNECTE to W1AW\r", false, "", ""},
        {"** CONNECTED to W1AW\r", false, "", ""},
    };
    for (const Case& c : cases) {
        // Without this reset a line that holds no report would still show the connection and
        // callsigns of the case before it.
        ctx.state.connection.connected = false;
        ctx.state.connection.connectedCallShort.clear();
        ctx.state.connection.connectedCallLong.clear();
        ctx.state.connection.stationCallsign.clear();
        receive(c.line);
        EXPECT_EQ(ctx.state.connection.connected, c.connected) << c.line;
        EXPECT_EQ(ctx.state.connection.connectedCallShort, c.shortForm) << c.line;
        EXPECT_EQ(ctx.state.connection.connectedCallLong, c.longForm) << c.line;
        if (c.connected) {
            EXPECT_EQ(ctx.state.connection.stationCallsign, c.shortForm.substr(0, 9))
                << "the station is looked up with the forms just stored: " << c.line;
        }
        // The CR empties the collected line with or without a report in it, so no case runs into
        // the next.
        EXPECT_EQ(ctx.state.received.receivedLine, "");
    }
}

TEST_F(Received, DisconnectClearsTheStationFieldOnly) {
    receive("*** CONNECTED to W1AW\r");
    // An assertion that stops the test: the blank field checked further down would prove nothing
    // if the name had never been shown.
    ASSERT_EQ(rowText(3, 56, 66), "<Unknown>  ");
    // Column 50 lies left of the field, which starts at column 56, so this character must survive
    // the clearing.
    ctx.screen.poke(50, 3, 'c', 13);
    // The report is drawn from column 1, and its CR goes back there without moving down a row, so
    // (1, 4) is expected again afterwards.
    ctx.screen.gotoXY(1, 4);
    receive("*** disconnected\r");
    EXPECT_FALSE(ctx.state.connection.connected);
    EXPECT_EQ(rowText(3, 56, 80), std::string(25, ' '));
    EXPECT_EQ(rowText(3, 50, 50), "c");
    // The disconnect blanks the name on the screen but leaves the stored name and callsign as the
    // connect set them.
    EXPECT_EQ(ctx.state.connection.stationName, "Unknown");
    EXPECT_EQ(ctx.state.connection.stationCallsign, "W1AW");
    EXPECT_EQ(ctx.screen.window().top, 5);
    EXPECT_EQ(ctx.screen.whereX(), 1);
    EXPECT_EQ(ctx.screen.whereY(), 4) << "the cursor is back where the report left it";
}

TEST_F(Received, AutomaticLogOpensBeforeTheConnectLineAndClosesBeforeTheDisconnectLine) {
    ctx.config.AutoLogging = 'Y';
    receive("before\r*** CONNECTED to W1AW\rhello\r*** DISCONNECTED\rafter\r");
    const std::string written = log();
    // A single search over the whole stretch proves the order too: nothing stands between the
    // log's opening and the connect line, or between "hello" and the closing note.
    EXPECT_NE(written.find("\r\n*** CONNECTED to W1AW\rhello\rClosing VEKTNC"), std::string::npos)
        << written;
    EXPECT_EQ(written.find("before"), std::string::npos);
    EXPECT_EQ(written.find("DISCONNECTED"), std::string::npos);
    EXPECT_EQ(written.find("after"), std::string::npos);
    EXPECT_FALSE(ctx.state.recorders.logOpen);
    EXPECT_EQ(KeyedSound(speaker.played()), "<400/100><600/100><800/100>")
        << "the log's closing tones";
}

TEST_F(Received, ReportsLeaveTheLogAloneWithoutAutomaticLogging) {
    ToggleLog(ctx);
    receive("*** DISCONNECTED\r");
    EXPECT_TRUE(ctx.state.recorders.logOpen) << "without automatic logging";
    // Switched on only after the disconnect report, which would otherwise have closed the log.
    ctx.config.AutoLogging = 'Y';
    receive("*** CONNECTED to W1AW\r");
    EXPECT_TRUE(ctx.state.recorders.logOpen) << "an open log stays open at a connect";
    // The two lines are adjacent, so the connect wrote no second opening into the log that was
    // already open.
    EXPECT_NE(log().find("*** DISCONNECTED\r*** CONNECTED to W1AW\r"), std::string::npos);
}

TEST_F(Received, SpecialBytesAreNeitherShownNorKept) {
    ToggleLog(ctx);
    ctx.state.recorders.counterOn = true;
    // The NUL is added as a character of its own, since a literal converted to std::string stops
    // at its first NUL. Ending the literal after \xf0 also keeps the following "c", a hexadecimal
    // digit, out of the escape.
    receive(std::string("ab\xf0") + '\0' + "c\x1b[2J\r");
    EXPECT_EQ(rowText(5, 1, 9), "abc\x1b[2J  ") << "an escape sequence is drawn as glyphs";
    EXPECT_NE(log().find("\r\n\r\n\r\nabc\x1b[2J\r"), std::string::npos);
    EXPECT_EQ(ctx.state.recorders.transmissionCount, 1);
    // This test does not turn on vekMonitoring, and \xf0 passes in silence; the next test turns it
    // on and the same byte plays a tune.
    EXPECT_TRUE(speaker.played().empty());
    EXPECT_EQ(ctx.state.received.lastReceivedByte, '\r');
    // A special byte is still remembered as the last one received, although it never joins the
    // line.
    ProcessReceivedByte(ctx, 253);
    EXPECT_EQ(ctx.state.received.lastReceivedByte, 253);
    EXPECT_EQ(ctx.state.received.receivedLine, "");
}

TEST_F(Received, SignallingBytesRaiseTheirAlertsInTheMiddleOfALine) {
    openCom1();
    ToggleLog(ctx);
    ctx.state.vekMonitoring = true;
    const std::int64_t start = clock.now();
    receive("ab\xfd");
    EXPECT_EQ(clock.now() - start, 20000) << "an unanswered page";
    EXPECT_NE(serial.sentBytes().find("did not answer your page."), std::string::npos);
    receive("c\xf0");
    const std::vector<ToneRecord>& played = speaker.played();
    ASSERT_GT(played.size(), 20u);
    // A page cycle is two tones in 2000 ms. Index 18 is thus the first tone of the tenth cycle, 9
    // * 2000 = 18000 ms after the start, and the tune for \xf0 begins at index 20.
    EXPECT_EQ(played[18], (ToneRecord{start + 18000, 500, 1000})) << "ten page cycles";
    EXPECT_EQ(KeyedSound({played.begin() + 20, played.end()}), "-.- --- .-. ...- .- -.");
    receive("d\r");
    EXPECT_EQ(rowText(5, 1, 5), "abcd ");
    const std::string written = log();
    EXPECT_NE(written.find("Station Using KORVAN Terminal \xba\r\nabcd\r"), std::string::npos)
        << "the note, then the line the bytes came in, whole";
}

TEST_F(Received, BellPlaysTheCqTuneBeforeItsBeepUnlessQuiet) {
    for (bool quiet : {false, true}) {
        speaker.clear();
        console.bells = 0;
        ctx.state.quiet = quiet;
        receive("\a");
        EXPECT_EQ(KeyedSound(speaker.played()), quiet ? "" : CqKeyed);
        // The beep is left pending in the screen rather than sounded on the console at once, and
        // that holds in quiet mode as well.
        EXPECT_EQ(console.bells, 0u) << "no beep while the tune plays";
        EXPECT_EQ(ctx.screen.takeBells(), 1u) << "the beep follows the tune";
        EXPECT_EQ(ctx.state.received.receivedLine, "\a");
        // Empties the line, which would otherwise hold two bell characters in the second pass.
        receive("\r");
    }
}

TEST_F(Received, StringAlertPlaysOncePerMatchingPosition) {
    struct Case {
        std::string text;
        char caseAnswer;
        std::string line;
        int tunes;
    };
    // Matches may overlap: "aa" fits "aaa" at positions 0 and 1, hence two tunes. The CR belongs
    // to the searched text, so "w1aw\r" matches only at the end of a line. With 'N' the case of
    // letters is ignored.
    const Case cases[] = {
        {"ping", 'N', "PiNg me\r", 1},        {"ping", 'N', "pin g\r", 0},
        {"ping", 'Y', "PING\r", 0},           {"ping", 'Y', "a ping\r", 1},
        {"ping", 'N', "ping ping PING\r", 3}, {"aa", 'Y', "aaa\r", 2},
        {"w1aw\r", 'N', "de W1AW\r", 1},
    };
    ctx.state.quiet = true; // does not silence the alert
    for (const Case& c : cases) {
        speaker.clear();
        ctx.state.alert.stringAlertOn = true;
        ctx.state.alert.stringAlertText = c.text;
        ctx.state.alert.stringAlertCase = c.caseAnswer;
        receive(c.line);
        EXPECT_EQ(KeyedSound(speaker.played()), cqTunes(c.tunes)) << c.line;
    }
    speaker.clear();
    ctx.state.alert.stringAlertOn = false;
    receive("ping\r");
    EXPECT_TRUE(speaker.played().empty()) << "a disarmed alert";
}

TEST_F(Received, ALineBeyond255CharactersIsShownButNotKept) {
    ToggleLog(ctx);
    ctx.state.alert.stringAlertOn = true;
    ctx.state.alert.stringAlertText = "W1AW";
    ctx.state.alert.stringAlertCase = 'N';
    // Of this line the first 255 characters are kept: 250 x's and "*** C". Neither the report nor
    // the alert's text is whole in that part.
    const std::string line = std::string(250, 'x') + "*** CONNECTED to W1AW\r";
    receive(line);
    // 250 = 3 * 80 + 10, so the x's fill rows 5 to 7 and ten columns of row 8, and the 21
    // characters of the report stand in columns 11 to 31.
    EXPECT_EQ(rowText(8, 11, 31), "*** CONNECTED to W1AW") << "the tail is shown";
    EXPECT_FALSE(ctx.state.connection.connected);
    EXPECT_TRUE(speaker.played().empty());
    const std::string written = log();
    // The log ends with the 255 kept characters, without the line's CR. A log shorter than that
    // would make the subtraction wrap and substr throw.
    EXPECT_EQ(written.substr(written.size() - 255), line.substr(0, 255));
}

namespace {
// Builds on Received for its prepared screen and for receive(), which shows whether the alert
// still answers once it has been switched.
class StringAlertDialog : public Received {
protected:
    void expectMark(std::string_view mark) {
        EXPECT_EQ(rowText(2, 75, 77), mark);
        // The colour is checked for a blank mark too. Here the column comes first and the row
        // second, the reverse of rowText.
        EXPECT_EQ(attrAt(75, 2), 12);
    }
};
} // namespace

TEST_F(StringAlertDialog, ArmingAsksForTextAndCase) {
    ctx.state.displayMode = DisplayMode::VGA;
    ctx.screen.setRowsShown(50);
    // Restored after the row count is raised, so that the window reaches down to row 50; the
    // dialogue must bring back that window and a cursor below row 25.
    RestoreTerminalWindow(ctx.screen);
    ctx.screen.gotoXY(10, 30);
    keys.at(1000).type("Ping").press(Key::Enter);
    keys.at(2000).type("x").at(3000).type("n");
    ToggleStringAlert(ctx);

    // Guards the indexing of the first and last pictures below.
    ASSERT_GE(console.history.size(), 2u);
    EXPECT_EQ(console.rowOf(0, 6).substr(5, 12), " Look For : ");
    // The cells count from 0, so this is row 6, column 7: the "L" of "Look For".
    EXPECT_EQ(console.history[0][5 * 80 + 6].attr, 11);
    EXPECT_EQ(console.rowOf(console.history.size() - 1, 6).substr(5, 22), " Case Sensitive [Y/N] ");
    EXPECT_EQ(keys.remaining(), 0u) << "a key other than Y or N is passed over";

    EXPECT_TRUE(ctx.state.alert.stringAlertOn);
    EXPECT_EQ(ctx.state.alert.stringAlertText, "Ping");
    EXPECT_EQ(ctx.state.alert.stringAlertCase, 'N');
    expectMark("\xaeS\xaf");
    EXPECT_EQ(rowText(6, 5, 30), std::string(26, ' ')) << "the pop-up is gone";
    EXPECT_EQ(ctx.screen.window().bottom, 50);
    EXPECT_EQ(ctx.screen.whereX(), 10);
    EXPECT_EQ(ctx.screen.whereY(), 30);
}

TEST_F(StringAlertDialog, AnEmptyTextLeavesTheAlertOff) {
    keys.press(Key::Enter);
    ToggleStringAlert(ctx);
    EXPECT_FALSE(ctx.state.alert.stringAlertOn);
    expectMark("   ");
}

TEST_F(StringAlertDialog, DisarmingBlanksTheMarkWhicheverStoodThere) {
    ctx.state.alert.stringAlertOn = true;
    ctx.state.alert.stringAlertText = "ping";
    ctx.state.recorders.printOn = true;
    ShowMark(ctx, 'P'); // written after the alert's
    ctx.screen.gotoXY(4, 3);
    ToggleStringAlert(ctx);
    EXPECT_FALSE(ctx.state.alert.stringAlertOn);
    expectMark("   ");
    EXPECT_EQ(ctx.screen.whereX(), 4);
    EXPECT_EQ(ctx.screen.whereY(), 3);
    ctx.state.recorders.printOn = false;
    // The line holds the very text the alert was given, so the silence comes from its being off.
    receive("ping\r");
    EXPECT_TRUE(speaker.played().empty());
}

// Bytes taken from the line in runs show and keep exactly what they would byte by byte: every
// byte value at every offset of the eight-byte steps, long plain runs, wrapped and scrolled rows.
TEST_F(Received, RunsFromTheLineShowAndKeepWhatSingleBytesWould) {
    // The random bytes include bells, which would play the CQ tune if quiet were off.
    ctx.state.quiet = true;
    openCom1();
    std::string stream;
    std::uint32_t seed = 12345;
    // The comma returns the upper 16 bits of the freshly stepped seed. The arithmetic wraps at 32
    // bits, and the fixed starting seed makes the stream the same on every run.
    const auto next = [&seed] { return seed = seed * 1103515245 + 12345, seed >> 16; };
    for (int line = 0; line < 120; ++line) {
        const std::size_t length = next() % 200;
        for (std::size_t i = 0; i < length; ++i) {
            // Half the lines plain text, half any byte but the page's, which calls up an alert
            // (the beacon marker's alert waits for the station's own monitoring).
            std::uint8_t byte = line % 2 ? static_cast<std::uint8_t>(next())
                                         : static_cast<std::uint8_t>(' ' + next() % 95);
            if (byte == AttentionByte) byte = 0xf1;
            stream.push_back(static_cast<char>(byte));
        }
        // Every third line ends in a bare CR, so the next one overwrites its row instead of
        // starting a new one.
        stream += line % 3 ? "\r\n" : "\r";
    }
    stream += "an unfinished line";
    // Copied before any byte arrives, so both screens start from the same cells, cursor and
    // history.
    Screen expected = ctx.screen;
    for (const char c : stream) {
        if (c == 0 || static_cast<std::uint8_t>(c) == BeaconMarkerByte) continue;
        expected.textColor(ctx.config.ReceivedColour);
        expected.write(static_cast<std::uint8_t>(c));
    }

    serial.receiveAt(clock.now(), stream);
    std::size_t taken = 0;
    while (const std::size_t run = TakeReceivedBytes(ctx, 1000)) taken += run;
    // The count covers bytes that are taken but not shown, such as NUL. The loop above ends when a
    // call returns 0.
    EXPECT_EQ(taken, stream.size());
    EXPECT_TRUE(std::equal(expected.cells(), expected.cells() + ScreenColumns * StoredRows,
                           std::as_const(ctx.screen).cells()));
    EXPECT_EQ(ctx.screen.whereX(), expected.whereX());
    EXPECT_EQ(ctx.screen.whereY(), expected.whereY());
    EXPECT_EQ(ctx.screen.wrappedRows(), expected.wrappedRows());
    ASSERT_EQ(ctx.screen.history.size(), expected.history.size());
    for (std::size_t row = 0; row < expected.history.size(); ++row)
        ASSERT_EQ(ctx.screen.history.text(row), expected.history.text(row)) << row;
    EXPECT_EQ(ctx.state.received.receivedLine, stream.substr(stream.rfind('\r') + 1));
    EXPECT_EQ(ctx.state.received.lastReceivedByte, 'e');
}

} // namespace vektnc
