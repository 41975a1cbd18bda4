// SPDX-License-Identifier: GPL-2.0-or-later
// Ctrl-T with the Buckmaster callbook: ICALL.EXE found in the current directory without regard
// to case, started directly with the callsign and the CD-ROM drive, and lines 8 to 12 of its
// answer in CALL.TMP shown.

#include "callbook/callbook.h"
#include "child_run.h"
#include "platform/terminal/keys.h"
#include "terminal_fixture.h"

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <sys/stat.h>

namespace vektnc {

namespace {

// Runs CallbookLookup to its end on queued keys and the fixture's clock, with shell scripts in
// place of the real program. A test writes the script, queues the keys, makes the call and only
// then looks at the results, because the call returns after its pop-up or notice has closed. What
// was on show is therefore read from the last picture in console.history, while the live screen
// shows whether everything was closed again. The program's arguments come from programs.runs(),
// and its files are looked for by relative name in the current directory.
class BuckmasterLookupTest : public TerminalFixture {
protected:
    void SetUp() override {
        openTerminalWindow();
        ctx.config.Callbook = "BUCKMASTER";
    }
    // A stand-in for ICALL.EXE under `name`: a shell script with `body`.
    void install(const std::string& name, const std::string& body, bool executable = true) {
        writeFile(name, "#!/bin/sh\n" + body);
        // This replaces the whole mode, so a script without the execute bit fails to start with
        // "Permission denied", which one of the failure cases relies on.
        std::filesystem::permissions(name, executable ? std::filesystem::perms::owner_all
                                                      : std::filesystem::perms::owner_read);
    }
    // Types `callsign`; the answer, if any, stays up until Enter at 1 s.
    void lookUp(const std::string& callsign) {
        // Key times are absolute, so they are counted from the present time. The q at 500 ms must
        // leave the answer up; the Enter at 1 s closes it.
        const std::int64_t now = clock.now();
        keys.type(callsign)
            .press(Key::Enter)
            .at(now + 500)
            .type("q")
            .at(now + 1'000)
            .press(Key::Enter);
        CallbookLookup(ctx);
    }
    // Columns 41-64 of rows 7-12 as the last picture showed them.
    std::vector<std::string> answerShown() const {
        std::vector<std::string> rows;
        for (int row = 7; row <= 12; ++row)
            rows.push_back(console.rowOf(console.history.size() - 1, row).substr(40, 24));
        return rows;
    }
    std::string noticeShown(int row) const {
        return console.rowOf(console.history.size() - 1, row).substr(5, 69);
    }
};

// A heading of seven lines, then the entry, in DOS lines; the first entry line names the
// arguments.
const std::string Icall = "printf 'BUCKMASTER HAMCALL\\r\\n'\n"
                          "for i in 2 3 4 5 6 7; do printf 'heading %s\\r\\n' $i; done\n"
                          "printf '%s|%s|%s\\r\\n' \"$#\" \"$1\" \"$2\"\n"
                          "printf 'Hiram P Maxim\\r\\n225 Main St\\r\\nNewington CT 06111\\r\\n"
                          "Class: Extra\\r\\nafter the entry\\r\\n'\n";

TEST_F(BuckmasterLookupTest, ShowsLinesEightToTwelveOfTheAnswerAndLeavesCallTmp) {
    install("icall.exe", Icall);
    lookUp("w1aw");
    ASSERT_EQ(programs.runs().size(), 1u);
    // The program is started under its name as found on disk, with the callsign in upper case. The
    // script's "$#" doesn't count that name, hence the 2 at the start of the first answer line.
    EXPECT_EQ(programs.runs()[0].arguments,
              (std::vector<std::string>{"./icall.exe", "W1AW/S", "E:"}));
    EXPECT_EQ(answerShown(),
              (std::vector<std::string>{"2|W1AW/S|E:             ", "Hiram P Maxim           ",
                                        "225 Main St             ", "Newington CT 06111      ",
                                        "Class: Extra            ", "                        "}));
    const std::size_t shown = console.history.size() - 1;
    // Row 7, column 41 is cell 6 * ScreenColumns + 40. 0x1B is light cyan (B) on blue (1).
    EXPECT_EQ(console.history[shown][6 * ScreenColumns + 40].attr, 0x1B);
    EXPECT_EQ(console.rowOf(shown, 13).substr(39, 2), "\xd3\xc4") << "frame to row 13";
    EXPECT_EQ(rowText(7, 40, 65), std::string(26, ' ')) << "closed after Enter, not q";
    EXPECT_EQ(ctx.screen.window().top, 5);
    EXPECT_EQ(ctx.screen.window().bottom, 25);
    EXPECT_TRUE(fileExists("CALL.TMP"));
}

TEST_F(BuckmasterLookupTest, AnAnswerOfNineLinesShowsTwoAndThreeEmptyOnes) {
    install("ICALL.EXE", "for i in 1 2 3 4 5 6 7 8 9; do printf 'line %s\\r\\n' $i; done\n");
    // A file whose name differs only in case is already there. It must be reused and overwritten
    // from its start, not joined by a second file in capitals.
    writeFile("call.tmp", "an old answer\r\n");
    lookUp("k1abc");
    EXPECT_EQ(answerShown(),
              (std::vector<std::string>{"line 8                  ", "line 9                  ",
                                        std::string(24, ' '), std::string(24, ' '),
                                        std::string(24, ' '), std::string(24, ' ')}));
    EXPECT_FALSE(std::filesystem::exists("CALL.TMP")) << "the answer goes to call.tmp";
    EXPECT_EQ(readFile("call.tmp").substr(0, 8), "line 1\r\n");
}

TEST_F(BuckmasterLookupTest, LongLinesAreCutAndControlBytesDrawnAsGlyphs) {
    // Line 8 is as wide as the pop-up, line 9 wider; line 10 rings, backs over and escapes.
    install("icall.exe", "for i in 1 2 3 4 5 6 7; do printf 'h\\r\\n'; done\n"
                         "printf '%s\\r\\n' 123456789012345678901234 "
                         "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdef\n"
                         "printf 'ring\\007back\\010\\033[2J\\r\\nlast\\r\\n'\n");
    lookUp("w1aw");
    EXPECT_EQ(answerShown(),
              (std::vector<std::string>{"123456789012345678901234", "ABCDEFGHIJKLMNOPQRSTUVWX",
                                        "ring\x07"
                                        "back\x08\x1b[2J          ",
                                        "last                    ", std::string(24, ' '),
                                        std::string(24, ' ')}));
    EXPECT_EQ(console.bells, 0u);
}

TEST_F(BuckmasterLookupTest, TheCallsignIsOneArgumentWhateverItHolds) {
    install("icall.exe", Icall);
    lookUp("a b;touch x>y");
    ASSERT_EQ(programs.runs().size(), 1u);
    // A shell would split this at the space, start a second command at the semicolon and redirect
    // at the >. Arriving whole as one argument shows that no shell parsed it.
    EXPECT_EQ(programs.runs()[0].arguments[1], "A B;TOUCH X>Y/S");
    EXPECT_FALSE(std::filesystem::exists("x") || std::filesystem::exists("Y"));
}

TEST_F(BuckmasterLookupTest, AnEmptyCallsignRunsNothing) {
    // The program is installed so that an empty list of runs can only come from the empty
    // callsign, not from a missing program.
    install("icall.exe", Icall);
    keys.press(Key::Enter);
    CallbookLookup(ctx);
    EXPECT_TRUE(programs.runs().empty());
    EXPECT_EQ(rowText(7, 5, 25), std::string(21, ' '));
}

TEST_F(BuckmasterLookupTest, WithoutIcallTheNoticeStaysFiveSecondsAndNothingRuns) {
    const std::int64_t started = clock.now();
    // No keys are queued: the lookup must come to the notice without asking for a callsign, and
    // the notice must close by time alone.
    CallbookLookup(ctx);
    EXPECT_TRUE(programs.runs().empty());
    EXPECT_EQ(noticeShown(7),
              " Cannot find ICALL.EXE in the current directory.  Please copy it     ");
    EXPECT_EQ(noticeShown(8),
              " from the CD-ROM to the directory where VEKTNC is executed.          ");
    EXPECT_EQ(console.history.back()[6 * ScreenColumns + 5].attr, 0x1B);
    EXPECT_EQ(clock.now() - started, 5'000);
    EXPECT_EQ(rowText(7), std::string(80, ' '));
}

TEST_F(BuckmasterLookupTest, AProgramThatFailsHangsOrLeavesNoAnswerGivesANotice) {
    struct Case {
        std::string body;
        bool executable;
        std::string notice;
    };
    // In the second case exec keeps the shell's process number, so the file pid names the sleep
    // itself. In the third the script deletes its own output file, which then can't be opened by
    // name.
    const Case cases[] = {
        {Icall, false, " Cannot run ICALL.EXE: Permission denied."},
        {"echo $$ >pid\nexec sleep 5\n", true,
         " ICALL.EXE gave no answer within 30 seconds and was stopped."},
        {"rm CALL.TMP\n", true, " Cannot read CALL.TMP: No such file or directory."},
    };
    // Shortens the real wait to 300 ms, well below the script's 5 seconds of sleep; the notice
    // still speaks of 30 seconds.
    programs.realTimeoutMs = 300;
    for (const Case& c : cases) {
        install("icall.exe", c.body, c.executable);
        keys.type("w1aw").press(Key::Enter);
        const std::int64_t started = clock.now();
        CallbookLookup(ctx);
        EXPECT_EQ(noticeShown(7).substr(0, c.notice.size()), c.notice);
        EXPECT_EQ(clock.now() - started, 5'000);
        EXPECT_EQ(rowText(7, 40, 65), std::string(26, ' ')) << "no answer shown";
    }
    const pid_t hung = std::stoi(readFile("pid"));
    // Signal 0 sends nothing and only asks whether the process exists. A killed process that
    // nobody has waited for still counts as existing, so this also shows that it was reaped.
    EXPECT_NE(kill(hung, 0), 0) << "the hanging program was stopped";
}

// A FIFO as CALL.TMP, there before the run or made by the program, holds nothing up: the
// lookup ends with a notice (in a child under a watchdog, so that a wait fails the test).
TEST_F(BuckmasterLookupTest, AFifoAsTheAnswerFileGivesANoticeNotAHang) {
    struct Case {
        bool fifoBefore;
        std::string body;
        std::string notice;
    };
    // "No such device or address" is ENXIO, the error of a non-blocking open for writing on a FIFO
    // that has no reader.
    const Case cases[] = {
        {true, Icall, " Cannot run ICALL.EXE: No such device or address."},
        {false, "rm CALL.TMP; mkfifo CALL.TMP\n",
         " Cannot read CALL.TMP: No such device or address."},
    };
    for (const Case& c : cases) {
        // Clears what the round before left; mkfifo fails if the name exists.
        std::filesystem::remove("CALL.TMP");
        if (c.fifoBefore) {
            ASSERT_EQ(mkfifo("CALL.TMP", 0644), 0);
        }
        install("icall.exe", c.body);
        // What the child does to the console and clock stays in the child, so it passes the notice
        // back through its standard error.
        const ChildOutcome outcome = RunInChild(
            [&] {
                keys.type("w1aw").press(Key::Enter);
                CallbookLookup(ctx);
                std::fputs(noticeShown(7).c_str(), stderr);
            },
            std::chrono::seconds(5));
        ASSERT_TRUE(outcome.finished) << "the lookup waits for the FIFO's other end";
        EXPECT_EQ(outcome.exitCode, 0);
        EXPECT_EQ(outcome.errorOutput.substr(0, c.notice.size()), c.notice);
    }
}

} // namespace

} // namespace vektnc
