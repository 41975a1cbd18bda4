// SPDX-License-Identifier: GPL-2.0-or-later
// Sending a text file to the TNC and the capture file of the traffic.

#include "files/recorders.h"
#include "files/text_files.h"
#include "platform/terminal/keys.h"
#include "screen/status_area.h"
#include "screen/windows.h"
#include "terminal_fixture.h"

#include <filesystem>

namespace vektnc {

namespace {
// The tones follow one another without a gap: from 0 they start at 0, 100 and 200. The start is a
// parameter because the tests know the order and spacing of the tones, not the moment a send ends.
const std::vector<ToneRecord> rising(std::int64_t from) {
    return {{from, 400, 100}, {from + 100, 600, 100}, {from + 200, 800, 100}};
}

// Each test queues its keys first and then calls the command, which reads them while it runs;
// afterwards the test compares the bytes on the serial line, the files in the folder, the screen
// rows and the tones. A key queued too late would not be there when the command asks for it.
class TextFiles : public TerminalFixture {
protected:
    void SetUp() override {
        openTerminalWindow();
        // The date gives the log its name, MAR05.LOG, and the time ends up in the log's opening
        // line, so both must stay as they are for the expected texts to match.
        clock.set(1997, 3, 5, 14, 7, 0);
    }
    // Alt-S on the only file of the folder (besides the log), answering `display`.
    void send(char display) {
        // Enter takes the entry the picker stands on, so this helper suits a folder with a single
        // file to offer; tests with more files type the first letters of the name instead.
        keys.press(Key::Enter).press(static_cast<std::uint8_t>(display));
        SendTextFile(ctx);
    }
    // An empty answer queues no key after the name, which fits a file that does not exist yet, as
    // no overwrite question is asked then.
    void startCapture(const std::string& name, std::string answer = "") {
        keys.type(name).press(Key::Enter).type(answer);
        ToggleCapture(ctx);
    }
};
} // namespace

TEST_F(TextFiles, SendGivesEachLineCrLfThenOneCrAndCopiesToTheLogAndCapture) {
    ToggleLog(ctx);
    startCapture("cap.txt");
    ASSERT_TRUE(ctx.state.recorders.captureOn);
    // Read after the log was opened, so that the comparison below sees just what the send added to
    // the opening lines.
    const std::string logBefore = readFile("MAR05.LOG");
    writeFile("three.txt", "one\r\ntwo\r\nthree\r\n");
    // Drops the tones played while the log and the capture were opened; what is left to compare
    // comes from the send.
    speaker.clear();
    keys.type("th").press(Key::Enter).press('n');
    SendTextFile(ctx);
    // The lone CR after the last line goes to the TNC but into neither file, which is why the next
    // two expectations end at the last CR LF.
    EXPECT_EQ(serial.sentBytes(), "one\r\ntwo\r\nthree\r\n\r");
    EXPECT_EQ(readFile("MAR05.LOG"), logBefore + "one\r\ntwo\r\nthree\r\n");
    EXPECT_EQ(readFile("CAP.TXT"), "one\r\ntwo\r\nthree\r\n");
    EXPECT_EQ(speaker.played(), rising(speaker.played().front().startMs));
    EXPECT_EQ(rowText(3, 22, 33), std::string(12, ' ')) << "the Tx File field is erased";
}

TEST_F(TextFiles, LinesAreCutAtEightyAndEmptyLinesAndCtrlZKeepTheirMeaning) {
    const std::string hundred(100, 'x');
    // The literal is split after \x1a because a hex escape takes every hex digit that follows: the
    // "a" and "f" of "after" would become part of it.
    writeFile("text.txt", hundred + "\r\n\r\nlast\r\n\x1a"
                                    "after the end\r\n");
    send('N');
    // Of the 100 characters the last 20 are dropped, not sent as a second line. The empty line
    // still goes out as a bare CR LF, and nothing behind the Ctrl-Z is sent.
    EXPECT_EQ(serial.sentBytes(), std::string(80, 'x') + "\r\n\r\nlast\r\n\r");
}

TEST_F(TextFiles, DisplayShowsTheLinesAndLeavesTheCursorAfterThem) {
    // A colour other than light magenta, so that the check of attribute 13 proves that the send
    // sets its own.
    ctx.screen.textColor(PcColour::LightCyan);
    ctx.screen.write("typed>");
    writeFile("show.txt", "first\r\nsecond\r\n");
    keys.press(Key::Enter).press('y');
    ctx.state.quiet = true; // the closing tones sound all the same
    SendTextFile(ctx);
    EXPECT_EQ(rowText(5, 1, 11), "typed>first");
    EXPECT_EQ(rowText(6, 1, 6), "second");
    EXPECT_EQ(attrAt(7, 5), 13) << "the shown text is light magenta";
    EXPECT_EQ(cursorRow(), 7);
    EXPECT_EQ(cursorColumn(), 1);
    EXPECT_EQ(speaker.played().size(), 3u);
    EXPECT_EQ(serial.sentBytes(), "first\r\nsecond\r\n\r");
}

TEST_F(TextFiles, AnswerNoSendsWithoutShowingAndTheCursorStays) {
    ctx.screen.write("typed>");
    const std::string row5 = rowText(5);
    writeFile("quiet.txt", "hidden\r\n");
    // Neither the x nor the Esc counts as an answer: the question keeps waiting until the n.
    keys.press(Key::Enter).press('x').press(Key::Esc).press('n');
    SendTextFile(ctx);
    EXPECT_EQ(rowText(5), row5);
    EXPECT_EQ(cursorColumn(), 7);
    EXPECT_EQ(serial.sentBytes(), "hidden\r\n\r");
    EXPECT_EQ(rowText(3, 22, 33), std::string(12, ' '));
}

TEST_F(TextFiles, EscInThePickerOrAnEmptyFolderSendsNothing) {
    SendTextFile(ctx); // no file at all: no picker, no key read
    writeFile("some.txt", "x\r\n");
    keys.press(Key::Esc);
    SendTextFile(ctx);
    EXPECT_EQ(serial.sentBytes(), "");
    EXPECT_TRUE(speaker.played().empty());
    EXPECT_EQ(ctx.screen.window().top, 5) << "the terminal window is back";
}

TEST_F(TextFiles, AFileGoneBeforeItIsOpenedIsReportedAtTheTopOfTheWindow) {
    writeFile("gone.txt", "x\r\n");
    // The removal runs when the picker has already listed the file and waits for a key, so the
    // name can still be chosen but no longer opened.
    keys.then([] { std::filesystem::remove("gone.txt"); }).press(Key::Enter);
    // Coordinates count from the window's top, screen row 5. The notice is written on that top
    // row, and the cursor must come back to column 10.
    ctx.screen.gotoXY(10, 4);
    SendTextFile(ctx);
    EXPECT_EQ(rowText(5, 1, 27), "*** GONE.TXT Was not found!");
    // The notice has three colours: the stars in 12, the name from column 5 in 13 and the words
    // after it in 11.
    EXPECT_EQ(attrAt(1, 5), 12);
    EXPECT_EQ(attrAt(5, 5), 13);
    EXPECT_EQ(attrAt(13, 5), 11);
    EXPECT_EQ(cursorColumn(), 10);
    EXPECT_EQ(serial.sentBytes(), "");
}

TEST_F(TextFiles, AReadErrorStopsTheSendWithANoticeKeepingWhatWasSent) {
    // Reading this process's memory from address 0 fails with an I/O error.
    std::filesystem::create_symlink("/proc/self/mem", "mem.txt");
    ToggleLog(ctx);
    const std::string logBefore = readFile("MAR05.LOG");
    speaker.clear();
    // Two letters are needed, since MAR05.LOG begins with an M too.
    keys.type("me").press(Key::Enter).press('n');
    SendTextFile(ctx);
    // The very first read fails, so no line goes out, yet the closing CR is still sent.
    EXPECT_EQ(serial.sentBytes(), "\r");
    EXPECT_EQ(noticeRow(), "*** Text file MEM.TXT: Input/output error - the rest is not sent");
    EXPECT_TRUE(speaker.played().empty()) << "no tones for a send that failed";
    EXPECT_EQ(readFile("MAR05.LOG"), logBefore);
    EXPECT_TRUE(ctx.state.recorders.logOpen);
}

TEST_F(TextFiles, CaptureNewOverwrittenAndAppendedShowTheirMarks) {
    struct Case {
        const char* answer;
        char mark;
        const char* content;
    };
    writeFile("CAP.TXT", "old\r");
    // "y" and a plain Enter both overwrite, so "old" is gone; "n" appends, which leaves "old" in
    // front of "new".
    for (const Case& c : {Case{"", 'n', "new\r"}, Case{"y", 'o', "new\r"}, Case{"\r", 'o', "new\r"},
                          Case{"n", 'a', "old\rnew\r"}}) {
        writeFile("CAP.TXT", "old\r");
        // The empty answer stands for the case without a file: it has to be removed, or the
        // question would come up with no key queued for it.
        if (*c.answer == '\0') std::filesystem::remove("CAP.TXT");
        startCapture("cap.txt", c.answer);
        ASSERT_TRUE(ctx.state.recorders.captureOn) << c.mark;
        // The name takes columns 39 to 45, the bracket 47 and the mark 48, each in a colour of its
        // own.
        EXPECT_EQ(rowText(3, 39, 49), std::string("CAP.TXT (") + c.mark + ")");
        EXPECT_EQ(attrAt(39, 3), 13);
        EXPECT_EQ(attrAt(47, 3), 15);
        EXPECT_EQ(attrAt(48, 3), 14);
        LogTypedLine(ctx, "new\r");
        speaker.clear();
        ToggleCapture(ctx);
        EXPECT_FALSE(ctx.state.recorders.captureOn);
        EXPECT_EQ(readFile("CAP.TXT"), c.content) << c.mark;
        EXPECT_EQ(rowText(3, 39, 54), std::string(16, ' '));
        EXPECT_EQ(speaker.played().size(), 3u);
    }
}

TEST_F(TextFiles, CaptureQuestionNamesTheFileAndWaitsOnTheY) {
    writeFile("CAP.TXT", "old\r");
    std::string question;
    int cursor = 0;
    // The callback runs while the question is on the screen; once ToggleCapture returns, it could
    // not be read any more.
    keys.type("Cap.Txt").press(Key::Enter).then([&] {
        question = rowText(11, 36, 71);
        cursor = cursorColumn();
    });
    keys.press(Key::Esc).press('y');
    ToggleCapture(ctx);
    EXPECT_EQ(question, "CAP.TXT Exists! Overwrite? [Y]      ");
    // "CAP.TXT Exists! Overwrite? [" is 28 characters long, so from column 36 the Y falls on
    // column 64.
    EXPECT_EQ(cursor, 36 + 28) << "on the Y";
    EXPECT_EQ(ctx.state.recorders.captureFileName, "CAP.TXT");
}

TEST_F(TextFiles, EmptyCaptureNameOrOneThatCannotBeCreatedLeavesCaptureOff) {
    ctx.screen.write("typed>");
    keys.press(Key::Enter);
    ToggleCapture(ctx);
    EXPECT_FALSE(ctx.state.recorders.captureOn);
    EXPECT_EQ(cursorColumn(), 7);

    startCapture("nodir/cap.txt");
    EXPECT_FALSE(ctx.state.recorders.captureOn);
    EXPECT_EQ(noticeRow(),
              "*** Capture file NODIR/CAP.TXT: No such file or directory - capture not opened");
    EXPECT_EQ(rowText(3, 39, 54), std::string(16, ' '));
}

TEST_F(TextFiles, ALongCaptureNameIsCutInItsField) {
    startCapture("a-long-capture-name.txt");
    // The field has 16 columns: 11 characters of the name, the cut mark and the four of " (n)".
    // The cut concerns the display alone; the file gets its full name.
    EXPECT_EQ(rowText(3, 39, 54), "A-LONG-CAPT\xaf (n)");
    EXPECT_TRUE(fileExists("A-LONG-CAPTURE-NAME.TXT"));
}

TEST_F(TextFiles, TheOpenLogIsSentAsItStoodWhenTheSendBegan) {
    ToggleLog(ctx);
    LogTypedLine(ctx, "hello\r\n");
    // Brings the typed line into the file before it is read and sent.
    FlushRecorders(ctx);
    const std::string before = readFile("MAR05.LOG");
    send('N'); // the log is the only file: each line sent is written to it again
    EXPECT_EQ(serial.sentBytes(), "Opening VEKTNC Receive/Transmit Log for 3/5/1997 at 14:7\r\n"
                                  "\r\n\r\nhello\r\n\r");
    // The send writes to the very file it reads. It has to stop at the length the log had at the
    // start, or it would go on to send its own copies.
    EXPECT_EQ(readFile("MAR05.LOG"), before + before);
}

} // namespace vektnc
