// SPDX-License-Identifier: GPL-2.0-or-later
// Signalling between two terminals: the attention byte sent, the page's cycles and replies, and
// the station-found notice with its note in the log and the capture file.

#include "alerts/signalling.h"
#include "files/recorders.h"
#include "keyed_sound.h"
#include "platform/terminal/keys.h"
#include "screen/status_area.h"
#include "screen/windows.h"
#include "terminal_fixture.h"

namespace vektnc {

namespace {
// Runs PageAlert, SendAttention and StationFoundAlert on the fixture's scripted keys and clock,
// then checks the bytes sent, the sounds, the screen and the recorder files. Durations are
// differences of clock.now(), in milliseconds. picturedRow looks at the last picture in
// console.history, where the pop-up is still up, while rowText looks at the screen after the alert
// has returned, so both can be checked once the call is over.
class Signalling : public TerminalFixture {
protected:
    void SetUp() override {
        openTerminalWindow();
        ctx.config.OwnCallsign = "N0CALL";
        clock.advanceTo(1000); // so that a key at 0 is waiting before the page starts
    }
    std::string picturedRow(int row) const {
        return console.rowOf(console.history.size() - 1, row);
    }
};

// Whole streams are compared, so each CR counts: the answered line ends with an extra one, the
// unanswered line begins with one. N0CALL is the OwnCallsign from SetUp and must change with it.
const std::string PageShown = "\r\nVEKTNC => Paging \r\n";
const std::string Answered = "VEKTNC => N0CALL has responded!  Stand-By...\r\n\r";
const std::string NotAnswered = "\rVEKTNC => Sorry, N0CALL did not answer your page.\r\n";
} // namespace

TEST_F(Signalling, PageEndsAtTheCycleThatReadEnterOrAfterTheTenth) {
    struct Case {
        const char* what;
        std::int64_t enterAt; // -1: no Enter
        bool answered;
        int cycles;
    };
    // The page starts at 1 s; cycle n starts at 1 + 2(n-1) s and reads the key waiting then.
    const Case cases[] = {
        {"Enter waiting before the pop-up", 0, true, 1},
        {"Enter in cycle 1", 1500, true, 2},
        {"Enter in cycle 8", 15500, true, 9},
        {"Enter in cycle 9, read as the 10th starts", 17500, false, 10},
        {"Enter in cycle 10", 19500, false, 10},
        {"no key", -1, false, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        serial.clearSent();
        speaker.clear();
        const std::int64_t start = clock.now();
        // enterAt is counted as if the page began at 1000, so it is shifted to the case's real
        // start: the second case starts at 4000 and its 1500 becomes 4500.
        if (c.enterAt >= 0) keys.at(start - 1000 + c.enterAt).press(Key::Enter);
        ctx.state.quiet = true; // the page rings whatever the quiet flag says
        PageAlert(ctx);
        EXPECT_EQ(serial.sentBytes(), PageShown + (c.answered ? Answered : NotAnswered));
        EXPECT_EQ(clock.now() - start, c.cycles * 2000);
        // A cycle leaves two records, the 500 Hz tone and a silence recorded as 0 Hz; 9 cycles
        // give 18.
        ASSERT_EQ(speaker.played().size(), static_cast<std::size_t>(2 * c.cycles));
        EXPECT_EQ(speaker.played()[0], (ToneRecord{start, 500, 1000}));
        EXPECT_EQ(speaker.played()[1], (ToneRecord{start + 1000, 0, 1000}));
        while (keys.remaining() > 0) ctx.readKey(); // an Enter the page never read
        clock.advance(1000);
    }
}

TEST_F(Signalling, PageConsumesOtherKeysAndShowsItsPopUpUntilItEnds) {
    ctx.screen.write("text");
    // One key goes per cycle: x at 1000, F1 at 3000, Enter at 5000, so the page ends at 7000. If
    // F1 took two cycles, the end would move to 9000.
    keys.at(0).press('x').extended(Scan::F1).at(4500).press(Key::Enter);
    PageAlert(ctx);
    EXPECT_EQ(clock.now(), 1000 + 3 * 2000) << "x, F1 whole, then Enter read as cycle 3 starts";
    EXPECT_EQ(serial.sentBytes(), PageShown + Answered);
    EXPECT_EQ(keys.remaining(), 0u);
    EXPECT_EQ(picturedRow(6).substr(4, 56), "\xc9" + std::string(54, '\xcd') + "\xbb");
    EXPECT_EQ(picturedRow(7).substr(5, 50), " Connected Station Is Trying To Get Your Attention");
    EXPECT_EQ(picturedRow(8).substr(5, 42), " Hit <ENTER> To Respond And Turn Off Page ");
    EXPECT_EQ(console.lastCells[6 * ScreenColumns + 5].attr, 0x1B) << "light cyan on blue";
    EXPECT_EQ(rowText(5, 1, 5), "text ") << "the screen underneath is back";
    EXPECT_EQ(rowText(7, 5, 60), std::string(56, ' '));
}

TEST_F(Signalling, AttentionSendsItsByteAndShowsTheNoticeForFourSeconds) {
    SendAttention(ctx);
    EXPECT_EQ(serial.sentBytes(), "\xfd\r\n\r");
    EXPECT_EQ(clock.now(), 1000 + 4000);
    EXPECT_EQ(picturedRow(7).substr(4, 52),
              "\xba Sending Attention Signal To Other VEKTNC Station \xba");
    EXPECT_EQ(rowText(7, 5, 56), std::string(52, ' '));
}

TEST_F(Signalling, StationFoundKeysTheCallSignAndNotesItInLogAndCapture) {
    const std::string note = "\r\nVEKTNC => \xba Station Using KORVAN Terminal \xba\r\n";
    ToggleLog(ctx);
    // Read after ToggleLog, so that what opening the log wrote is not taken for part of the note.
    const std::string logBefore = readFile(LogFileName(3, 7));
    ctx.state.recorders.captureFile = LineFile::open("CAPTURE.TXT", LineFile::Mode::Create);
    ctx.state.recorders.captureOn = true;
    speaker.clear();
    const std::int64_t start = clock.now();
    StationFoundAlert(ctx);
    EXPECT_EQ(KeyedSound(speaker.played()), "-.- --- .-. ...- .- -.");
    // K 1000, O 1200, R 800, V 1000, A 600 and N 600 ms make 5200; five letter gaps of 1000 ms,
    // none after N, bring it to 10200.
    EXPECT_EQ(clock.now() - start, 10200 + 7000) << "the letters, then 7 s";
    EXPECT_EQ(picturedRow(7).substr(4, 40), "\xba Station Found Using KORVAN Terminal! \xba");
    EXPECT_EQ(readFile(LogFileName(3, 7)), logBefore + note);
    ctx.state.recorders.captureFile.close();
    EXPECT_EQ(readFile("CAPTURE.TXT"), note);
}

TEST_F(Signalling, StationFoundWritesNoFileWhenNeitherRecorderIsOn) {
    StationFoundAlert(ctx);
    EXPECT_FALSE(fileExists(LogFileName(3, 7)));
    // The wider check also catches a file written under another name.
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

} // namespace vektnc
