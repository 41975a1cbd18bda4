// SPDX-License-Identifier: GPL-2.0-or-later
// The receive/transmit log of the day, and what the line recorders do when a file fails them.

#include "file_size_limit.h"
#include "files/recorders.h"
#include "screen/status_area.h"
#include "screen/windows.h"
#include "terminal_fixture.h"

#include <filesystem>

namespace vektnc {

namespace {
const std::string Opening = "Opening VEKTNC Receive/Transmit Log for ";
const std::string Closing = "Closing VEKTNC Receive/Transmit Log for ";

class Log : public TerminalFixture {
protected:
    void SetUp() override {
        DrawStatusArea(ctx.screen);
        RestoreTerminalWindow(ctx.screen);
        clock.set(1997, 3, 5, 14, 7, 0);
    }
    // The log file as it stands once the program has written what it keeps.
    std::string logText(const std::string& name = "MAR05.LOG") {
        ctx.flushRecorders();
        return readFile(name);
    }
};

} // namespace

TEST(LogFileName, MonthAbbreviationAndTwoDigitDay) {
    struct Case {
        int month, day;
        const char* name;
    };
    for (const Case& c :
         {Case{1, 1, "JAN01.LOG"}, Case{1, 10, "JAN10.LOG"}, Case{3, 5, "MAR05.LOG"},
          Case{9, 30, "SEP30.LOG"}, Case{12, 23, "DEC23.LOG"}}) {
        EXPECT_EQ(LogFileName(c.month, c.day), c.name);
    }
}

TEST_F(Log, OpeningLineTrafficAndClosingLine) {
    ctx.state.recorders.typedLine = "half typed";
    ctx.screen.gotoXY(7, 4);
    ToggleLog(ctx);
    EXPECT_TRUE(ctx.state.recorders.logOpen);
    EXPECT_EQ(ctx.state.recorders.typedLine, "")
        << "what was typed before the log opened is dropped";
    EXPECT_EQ(rowText(3, 1, 16), "    MAR05.LOG   ");
    EXPECT_EQ(attrAt(5, 3), 13);
    EXPECT_EQ(cursorColumn(), 7);
    EXPECT_EQ(cursorRow(), 8);
    EXPECT_TRUE(speaker.played().empty());

    LogTypedLine(ctx, "hello\r");
    LogReceivedLine(ctx, "\nK1ABC de W1AW\r");
    EXPECT_EQ(logText(), Opening + "3/5/1997 at 14:7\r\n\r\n\r\nhello\r\nK1ABC de W1AW\r")
        << "each line exactly as handed over";

    ctx.state.quiet = true;
    clock.advance(5 * 60 * 1000);
    ToggleLog(ctx);
    EXPECT_FALSE(ctx.state.recorders.logOpen);
    EXPECT_EQ(logText(), Opening + "3/5/1997 at 14:7\r\n\r\n\r\nhello\r\nK1ABC de W1AW\r" +
                             Closing + "3/5/1997 at 14:12\r\n\r\n");
    EXPECT_EQ(rowText(3, 1, 16), std::string(16, ' '));
    EXPECT_EQ(cursorColumn(), 7);
    EXPECT_EQ(cursorRow(), 8);
    const auto& tones = speaker.played();
    ASSERT_EQ(tones.size(), 3u) << "closing sounds the rising tones even when quiet";
    EXPECT_LT(tones[0].hertz, tones[1].hertz);
    EXPECT_LT(tones[1].hertz, tones[2].hertz);

    LogTypedLine(ctx, "after\r");
    EXPECT_EQ(logText().find("after"), std::string::npos);
}

TEST_F(Log, AnotherOpeningTheSameDayAppendsToTheFileWhateverItsCase) {
    writeFile("mar05.log", "earlier\r\n");
    clock.set(2003, 3, 5, 0, 0, 0);
    ToggleLog(ctx);
    LogReceivedLine(ctx, "x\r");
    ToggleLog(ctx);
    EXPECT_EQ(logText("mar05.log"), "earlier\r\n" + Opening + "3/5/2003 at 0:0\r\n\r\n\r\nx\r" +
                                        Closing + "3/5/2003 at 0:0\r\n\r\n");
    EXPECT_FALSE(fileExists("MAR05.LOG"));
}

TEST_F(Log, ALogOpenPastMidnightStaysInTheFileOfItsDay) {
    clock.set(1997, 12, 31, 23, 59, 0);
    ToggleLog(ctx);
    clock.advance(2 * 60 * 1000);
    LogReceivedLine(ctx, "\nnew year\r");
    ToggleLog(ctx);
    EXPECT_EQ(logText("DEC31.LOG"), Opening + "12/31/1997 at 23:59\r\n\r\n\r\n\nnew year\r" +
                                        Closing + "1/1/1998 at 0:1\r\n\r\n");
    EXPECT_FALSE(fileExists("JAN01.LOG"));
}

TEST_F(Log, ALogThatCannotBeOpenedLeavesTheLogOffWithANotice) {
    std::filesystem::create_directory("MAR05.LOG");
    ctx.state.recorders.typedLine = "kept";
    ToggleLog(ctx);
    EXPECT_FALSE(ctx.state.recorders.logOpen);
    EXPECT_EQ(ctx.state.recorders.typedLine, "kept");
    EXPECT_EQ(rowText(3, 1, 16), std::string(16, ' '));
    EXPECT_EQ(noticeRow(), "*** Log file MAR05.LOG: Is a directory - log not opened");
    EXPECT_EQ(attrAt(1, cursorRow() - 1), 12);
    LogTypedLine(ctx, "on\r");

    // A device is no log file, even through a link.
    std::filesystem::remove("MAR05.LOG");
    std::filesystem::create_symlink("/dev/full", "MAR05.LOG");
    ToggleLog(ctx);
    EXPECT_FALSE(ctx.state.recorders.logOpen);
    EXPECT_EQ(noticeRow(), "*** Log file MAR05.LOG: No such device or address - log not opened");

    std::filesystem::remove("MAR05.LOG");
    {
        FileSizeLimit full(0);
        ToggleLog(ctx);
    }
    EXPECT_FALSE(ctx.state.recorders.logOpen) << "the opening line could not be written";
    EXPECT_EQ(noticeRow(), "*** Log file MAR05.LOG: File too large - log not opened");
    EXPECT_EQ(readFile("MAR05.LOG"), "");
}

// The disk fills up in the middle of a batch of lines: the file keeps the lines that went whole
// and not a byte of the first that did not; the notice takes a row of its own under the line
// just shown (the cursor stands in its first column after the CR).
TEST_F(Log, AFullDiskKeepsWholeLinesAndTheNoticeHidesNothing) {
    ToggleLog(ctx);
    LogReceivedLine(ctx, "\nfirst\r");
    const std::string before = logText();
    ctx.screen.write("partial\r\nthe line just shown\r");
    {
        FileSizeLimit full(before.size() + 10);
        ctx.screen.textColor(PcColour::LightCyan);
        LogReceivedLine(ctx, "\nfits\r");
        LogReceivedLine(ctx, "\na line longer than the room that is left\r");
        EXPECT_TRUE(ctx.state.recorders.logOpen) << "kept for the batch so far";
        ctx.flushRecorders();
        EXPECT_FALSE(ctx.state.recorders.logOpen);
        LogReceivedLine(ctx, "\nlater\r");
    }
    EXPECT_EQ(readFile("MAR05.LOG"), before + "\nfits\r");
    EXPECT_EQ(rowText(3, 1, 16), std::string(16, ' '));
    EXPECT_EQ(rowText(5, 1, 8), "partial ");
    EXPECT_EQ(rowText(6, 1, 20), "the line just shown ") << "the notice hides no text";
    EXPECT_EQ(rowText(7, 1, 52), "*** Log file MAR05.LOG: File too large - log closed ")
        << "the notice names the file, as the capture file's does";
    EXPECT_EQ(ctx.screen.textAttr(), 11) << "the text colour in force is kept";

    ToggleLog(ctx);
    EXPECT_TRUE(ctx.state.recorders.logOpen) << "the log can be opened again";
    EXPECT_NE(logText().find(Opening, before.size()), std::string::npos);
}

// Lines wait in memory for a flush, which every wait of the program makes, and which comes at
// least every 50 ms while it is busy; a line is never written in part.
TEST_F(Log, LinesReachTheFileBeforeTheProgramWaitsAndWithin50Milliseconds) {
    ToggleLog(ctx);
    const std::size_t header = readFile("MAR05.LOG").size();
    LogReceivedLine(ctx, "\none\r");
    EXPECT_EQ(readFile("MAR05.LOG").size(), header) << "kept for the batch";
    ctx.delay(1);
    EXPECT_EQ(readFile("MAR05.LOG").substr(header), "\none\r");

    LogTypedLine(ctx, "two\r");
    clock.advance(48); // 49 ms after the flush before the delay
    ctx.presentIfDue();
    EXPECT_EQ(readFile("MAR05.LOG").substr(header), "\none\r");
    clock.advance(1);
    ctx.presentIfDue();
    EXPECT_EQ(readFile("MAR05.LOG").substr(header), "\none\rtwo\r");
}

// The capture file fills the disk in the middle of a line: it keeps the lines before, not a
// byte of that one.
TEST_F(Log, ACaptureFileThatFailsIsClosedWholeWhileTheLogGoesOn) {
    ToggleLog(ctx);
    const std::string earlier(1000, 'x');
    writeFile("capture.txt", earlier);
    ctx.state.recorders.captureOn = true;
    ctx.state.recorders.captureFile = LineFile::open("capture.txt", LineFile::Mode::Append);
    ctx.state.recorders.captureFileName = "CAPTURE.TXT";
    LogTypedLine(ctx, "one\r");
    EXPECT_EQ(readFile("capture.txt").substr(earlier.size()), "one\r") << "at once, unflushed";

    WriteStatusField(ctx.screen, 39, 3, [&] { ctx.screen.write("CAPTURE.TXT (R)"); });
    {
        // Room for part of the next line in the capture file; the log is far from it.
        FileSizeLimit full(earlier.size() + 6);
        LogReceivedLine(ctx, "\ntwo and more\r");
        EXPECT_FALSE(ctx.state.recorders.captureOn);
        EXPECT_TRUE(ctx.state.recorders.logOpen);
        EXPECT_NE(logText().find("one\r\ntwo and more\r"), std::string::npos);
    }
    EXPECT_EQ(readFile("capture.txt").substr(earlier.size()), "one\r");
    EXPECT_EQ(rowText(3, 39, 54), std::string(16, ' '));
    EXPECT_EQ(noticeRow(), "*** Capture file CAPTURE.TXT: File too large - capture closed");
}

} // namespace vektnc
