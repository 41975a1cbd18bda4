// SPDX-License-Identifier: GPL-2.0-or-later
// VEKTNC.CFG: loading, the first-run dialogue, and the files it cannot use.

#include "child_run.h"
#include "config/colour_names.h"
#include "config/config_file.h"
#include "platform/terminal/keys.h"
#include "screen/windows.h"
#include "terminal_fixture.h"

#include <filesystem>

namespace vektnc {

namespace {
// Runs LoadTerminalConfig on a VEKTNC.CFG written by the test, or on none, when the setup dialogue
// takes its answers from a scripted keyboard. Results are read back from ctx.config, the file on
// disk, the fake console's pictures and the fake clock. Keys have to be queued before the load,
// which returns only when the dialogue is done. Loads that end the program run under EXPECT_EXIT
// in a child process, so the parent sees only the exit code, the error output and what the child
// left on disk.
std::string lines(std::initializer_list<std::string> lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

// In file order: port, baud rate, callsign, stream switch, typed colour, received colour, TNC
// type, editor, blanker minutes, logging, callbook. withLine holds the same eleven values, so a
// change here belongs there too.
const std::string StandardFile = lines(
    {"2", "9600", "n0call", "|", "LIGHTMAGENTA", "LIGHTCYAN", "KPC3", "nano", "10", "Y", "NONE"});

// Only the window is prepared here. Each test writes its file or queues its keys first and then
// calls LoadTerminalConfig itself.
class ConfigFile : public TerminalFixture {
protected:
    // No base SetUp is called from this override, so ctx and the fakes have to be usable as soon
    // as the fixture is constructed.
    void SetUp() override { RestoreTerminalWindow(ctx.screen); }
    // The standard file with line `number` (1-11) replaced.
    static std::string withLine(int number, const std::string& value) {
        // A fresh array for each call, so replacements never add up from one case to the next. Its
        // name hides the helper lines() here, which is why the text is joined by hand below.
        std::string lines[] = {"2",    "9600", "n0call", "|", "LIGHTMAGENTA", "LIGHTCYAN",
                               "KPC3", "nano", "10",     "Y", "NONE"};
        // Counted from 1 as in the error messages: withLine(10, "y") changes index 9, the logging
        // line. The number is not checked, so it has to be 1 to 11.
        lines[number - 1] = value;
        std::string text;
        // An empty value still gets its CR LF. It makes a blank line, not a missing one, and the
        // file keeps eleven lines.
        for (const std::string& line : lines) text += line + "\r\n";
        return text;
    }
};
} // namespace

TEST_F(ConfigFile, LoadsEveryFieldAndDerivesTheRest) {
    writeFile("vektnc.cfg", StandardFile); // names are matched without regard to case
    LoadTerminalConfig(ctx);
    const TerminalConfig& c = ctx.config;
    EXPECT_EQ(c.ComPort, 2);
    EXPECT_EQ(c.BaudRate, 9600);
    EXPECT_EQ(c.OwnCallsign, "n0call") << "the callsign is used as read";
    EXPECT_EQ(c.StreamSwChar, '|');
    EXPECT_EQ(c.TncType, "KPC3");
    EXPECT_EQ(c.EditorName, "nano");
    EXPECT_EQ(c.BlankerMinutes, 10);
    EXPECT_EQ(c.AutoLogging, 'Y');
    EXPECT_EQ(c.Callbook, "NONE");
    EXPECT_EQ(c.TypedColour, PcColour::LightMagenta);
    EXPECT_EQ(c.ReceivedColour, PcColour::LightCyan);
    // Not a line of the file: "-1" is appended to the callsign as read, so n0call gives n0call-1
    // with its case kept.
    EXPECT_EQ(c.MailboxCallsign, "n0call-1");
    EXPECT_EQ(clock.now(), 0) << "no notice without /CHECK";
}

TEST_F(ConfigFile, ReplacesUnknownValues) {
    struct Case {
        int line;
        std::string value;
        // A predicate instead of an expected value, because the rows look at fields of different
        // types.
        std::function<bool(const TerminalConfig&)> holds;
        const char* what;
    };
    const Case cases[] = {
        {10, "y", [](auto& c) { return c.AutoLogging == 'N'; }, "lower-case y is N"},
        {10, "Yes", [](auto& c) { return c.AutoLogging == 'Y'; }, "the first character counts"},
        {5, "lightred", [](auto& c) { return c.TypedColour == PcColour::LightRed; },
         "names are upper-cased"},
        {5, "BLACK", [](auto& c) { return c.TypedColour == PcColour::LightMagenta; },
         "no name gives black"},
        {5, "MAGENTA", [](auto& c) { return c.TypedColour == PcColour::LightMagenta; },
         "typed fallback"},
        {6, "MAGENTA", [](auto& c) { return c.ReceivedColour == PcColour::LightCyan; },
         "received fallback"},
        {6, "white", [](auto& c) { return c.ReceivedColourName == "WHITE"; }, "kept upper case"},
        {7, "kpc2", [](auto& c) { return c.TncType == "KPC2"; }, "kpc2"},
        {7, "KPC4", [](auto& c) { return c.TncType == "KPC3"; }, "KPC4 is KPC3"},
        {7, "", [](auto& c) { return c.TncType == "KPC3"; }, "empty is KPC3"},
        {3, "", [](auto& c) { return c.MailboxCallsign == "-1"; }, "empty callsign"},
        {2, "4800 baud", [](auto& c) { return c.BaudRate == 4800; }, "rest of a number line"},
        {9, "-3", [](auto& c) { return c.BlankerMinutes == -3; }, "signed number"},
    };
    // All rows load into the same ctx, so a fallback must really be stored and not just skipped.
    // The KPC4 row follows the one that left KPC2 in TncType, and KPC3 can only come from a new
    // assignment.
    for (const Case& c : cases) {
        writeFile("VEKTNC.CFG", withLine(c.line, c.value));
        LoadTerminalConfig(ctx);
        // EXPECT and not ASSERT: a failing row is reported with its line and value, and the
        // remaining rows still run.
        EXPECT_TRUE(c.holds(ctx.config))
            << c.what << " (line " << c.line << " = " << c.value << ")";
    }
}

TEST_F(ConfigFile, CheckOptionShowsTheLoadingNoticeForThreeSeconds) {
    writeFile("VEKTNC.CFG", StandardFile);
    ctx.state.commandLineOption = "/CHECK";
    // Taken before the load, to be compared with the same row once the notice has closed.
    const std::string before = rowText(6);
    LoadTerminalConfig(ctx);
    // The wait runs on the fake clock in milliseconds, so the test itself does not take three
    // seconds.
    EXPECT_EQ(clock.now(), 3000);
    // The loop below indexes this picture directly, so an empty one has to stop the test here.
    ASSERT_FALSE(console.lastCells.empty());
    std::string shown;
    // Columns count from 1 and cells from 0, at 80 to a row. Row 6, columns 6 to 31 are cells 405
    // to 430, the 26 characters of the notice with its outer blanks.
    for (int column = 6; column <= 31; ++column)
        shown.push_back(console.lastCells[5 * 80 + column - 1].ch);
    EXPECT_EQ(shown, " Loading Setup Parameters ");
    EXPECT_EQ(rowText(6), before) << "the pop-up is closed again";
}

TEST_F(ConfigFile, UnusableFilesEndTheProgramNamingTheLine) {
    struct Case {
        std::string file;
        int exitCode;
        // A regular expression searched for in the child's error output, hence the escaped
        // brackets and backslashes in the rows.
        const char* message;
    };
    // A line that is no number ends with 106, a file that is too short with 100. In the last row
    // each control byte must come out as four plain characters, such as \x1B, and a backslash must
    // come out doubled. The pattern needs four backslashes in the source for each one it matches.
    const Case cases[] = {
        {withLine(2, "fast"), 106, "VEKTNC.CFG line 2: expected a number \\(the baud rate\\)"},
        {withLine(1, ""), 106, "VEKTNC.CFG line 1: expected a number"},
        {withLine(1, "99999"), 106, "VEKTNC.CFG line 1"},
        {lines({"1", "9600", "N0CALL", "|", "X"}), 100, "VEKTNC.CFG ends before line 6"},
        // A crafted line (a terminal's title and clipboard sequences) is shown escaped.
        {withLine(2, "\x1b]0;owned\x07\x1b]52;c;cm0=\x07\xe9\\"), 106,
         "found \"\\\\x1B\\]0;owned\\\\x07\\\\x1B\\]52;c;cm0=\\\\x07\\\\xE9\\\\\\\\\""},
    };
    for (const Case& c : cases) {
        writeFile("VEKTNC.CFG", c.file);
        EXPECT_EXIT(LoadTerminalConfig(ctx), testing::ExitedWithCode(c.exitCode), c.message);
        // The child works in the same folder, so the parent can check here what it did to the
        // file.
        EXPECT_EQ(readFile("VEKTNC.CFG"), c.file) << "the file is left as it was";
    }
}

TEST_F(ConfigFile, FirstRunDialogueAsksAndWritesElevenLines) {
    // Keys that answer nothing are ignored at every function-key question.
    keys.type("x").press(Key::Enter).extended(Scan::F5).extended(Scan::F3);
    keys.extended(Scan::F4);                    // 9600
    keys.type("q").type("n");                   // logging: q ignored, n stored as N
    keys.type("kn6pe").press(Key::Enter);       // callsign
    keys.type("\r\n\x1a|");                     // CR, LF and Ctrl-Z refused; stream switch
    keys.extended(Scan::F3);                    // KPC-4 is stored as KPC3
    keys.type("edit").press(Key::Enter);        // editor
    keys.type("15").press(Key::Enter);          // blanker
    keys.extended(Scan::F4).extended(Scan::F2); // F4 ignored; Buckmaster
    const std::string before = rowText(8);
    LoadTerminalConfig(ctx);
    // Nine answers make eleven lines, since the two colours are not asked for but written with
    // their defaults. Callsign and editor are stored in upper case: kn6pe becomes KN6PE.
    EXPECT_EQ(readFile("VEKTNC.CFG"), lines({"3", "9600", "KN6PE", "|", "LIGHTMAGENTA", "LIGHTCYAN",
                                             "KPC3", "EDIT", "15", "N", "BUCKMASTER"}));
    // The dialogue's answers also reach ctx.config within the same call, derived values included.
    EXPECT_EQ(ctx.config.MailboxCallsign, "KN6PE-1");
    EXPECT_EQ(ctx.config.TypedColour, PcColour::LightMagenta);
    EXPECT_EQ(ctx.config.ReceivedColour, PcColour::LightCyan);
    EXPECT_EQ(ctx.config.AutoLogging, 'N');
    EXPECT_EQ(rowText(8), before) << "the pop-up is closed";
    // No key is left over, so the refused ones were taken and dropped, and there was no question
    // fewer than expected.
    EXPECT_EQ(keys.remaining(), 0u);
}

TEST_F(ConfigFile, FirstRunDialogueShowsItsQuestions) {
    // Each answer comes a second later, so every question is on the screen while it waits.
    keys.at(1000).extended(Scan::F1);
    keys.at(2000).extended(Scan::F1);
    keys.at(3000).type("y");
    // Callsign, editor and blanker minutes are typed lines that need Enter; the other questions
    // are answered by a single key.
    keys.at(4000).type("a").press(Key::Enter);
    keys.at(5000).type("|");
    keys.at(6000).extended(Scan::F1);
    // Enter alone is accepted for the editor and the blanker, and they are stored as an empty line
    // and 0.
    keys.at(7000).press(Key::Enter);
    keys.at(8000).press(Key::Enter);
    keys.at(9000).extended(Scan::F3);
    LoadTerminalConfig(ctx);
    // Pictures up to index 8 are read below, one for each of the nine questions, so fewer must
    // stop the test.
    ASSERT_GE(console.history.size(), 9u);
    // Offset 5 and length 35 are columns 6 to 40, the inside of the pop-up. Its frame stands in
    // columns 5 and 41.
    auto interior = [&](std::size_t picture, int row) {
        return console.rowOf(picture, row).substr(5, 35);
    };
    EXPECT_EQ(interior(0, 6), " Enter Your Com Port :             ");
    EXPECT_EQ(interior(0, 7), " [F1] Com 1                        ");
    EXPECT_EQ(interior(0, 10), " [F4] Com 4                        ");
    EXPECT_EQ(console.rowOf(0, 5).substr(4, 37), "\xd6" + std::string(35, '\xc4') + "\xb7");
    EXPECT_EQ(interior(2, 6), " Automatic logging [Y/N]           ");
    EXPECT_EQ(interior(3, 6), " Enter your callsign :             ") << "the answer is not echoed";
    EXPECT_EQ(interior(5, 7), " [F1] KPC-2                        ");
    EXPECT_EQ(interior(6, 7), " your editor to use :              ");
    EXPECT_EQ(interior(8, 9), " [F3] None                         ");
    EXPECT_EQ(readFile("VEKTNC.CFG"), lines({"1", "1200", "A", "|", "LIGHTMAGENTA", "LIGHTCYAN",
                                             "KPC2", "", "0", "Y", "NONE"}));
}

// Beside "Com 1" ... "Com 4" each port's device and state, as far as the pop-up has room:
// the device gives way from its start, never the state.
TEST_F(ConfigFile, PortQuestionShowsEachPortsDeviceAndState) {
    using State = PortProbe::State;
    // Index 0 is Com 1. The four ports cover a short name, an exact fit, a device that must be
    // shortened and one that must go altogether.
    serial.probes[0] = PortProbe{"/dev/ttyS0", State::Absent, 0, {}};
    serial.probes[1] = PortProbe{"/dev/ttyUSB0", State::Busy, 4242, "minicom"};
    serial.probes[2] = PortProbe{
        "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A1B2C3-if00-port0", State::There, 0, {}};
    serial.probes[3] = PortProbe{"/dev/ttyACM0", State::Busy, 77, "averylongname15"};
    // The delay keeps the port question on the screen long enough to be recorded as the first
    // picture.
    keys.at(1000).extended(Scan::F2);
    keys.extended(Scan::F1).type("y").type("a").press(Key::Enter).type("|");
    keys.extended(Scan::F1).press(Key::Enter).press(Key::Enter).extended(Scan::F3);
    LoadTerminalConfig(ctx);
    ASSERT_FALSE(console.history.empty());
    auto interior = [&](int row) { return console.rowOf(0, row).substr(5, 35); };
    EXPECT_EQ(interior(6), " Enter Your Com Port :             ");
    EXPECT_EQ(interior(7), " [F1] Com 1 ttyS0 absent           ");
    // The label takes 12 of the 35 columns and the closing blank one, leaving 22. "ttyUSB0 busy
    // (minicom)" is exactly 22, so nothing is cut.
    EXPECT_EQ(interior(8), " [F2] Com 2 ttyUSB0 busy (minicom) ");
    // " there" needs 6 of the 22 columns, so the device gets 16: two dots and its last 14
    // characters.
    EXPECT_EQ(interior(9), " [F3] Com 3 ..2C3-if00-port0 there ");
    // The state alone fills all 22 columns, so the device is left out completely.
    EXPECT_EQ(interior(10), " [F4] Com 4 busy (averylongname15) ");
    EXPECT_EQ(console.rowOf(0, 7).substr(40, 1), "\xba") << "the frame stays whole";
    // Com 2 was shown as busy and is still accepted as an answer.
    EXPECT_EQ(ctx.config.ComPort, 2);
}

// Esc (or Ctrl-C, or Alt-X) at any question leaves the setup: nothing is written, a line says
// so, and the program ends with exit code 0.
TEST_F(ConfigFile, FirstRunDialogueIsLeftWithEscNothingWritten) {
    // The keys are held as functions because each row has to queue its own on the one shared
    // keyboard just before its load.
    struct Case {
        const char* where;
        std::function<void(FakeKeyboard&)> answersBefore;
        std::function<void(FakeKeyboard&)> wayOut;
    };
    const auto esc = [](FakeKeyboard& k) { k.press(Key::Esc); };
    const Case cases[] = {
        {"the port question", [](FakeKeyboard&) {}, esc},
        {"the callsign line",
         [](FakeKeyboard& k) { k.extended(Scan::F1).extended(Scan::F1).type("y").type("ab"); },
         esc},
        {"the stream switch",
         [](FakeKeyboard& k) {
             // Port, baud rate, logging and callsign are answered, which leaves the stream switch
             // as the open question.
             k.extended(Scan::F1).extended(Scan::F1).type("y").type("a").press(Key::Enter);
         },
         esc},
        {"Ctrl-C", [](FakeKeyboard&) {}, [](FakeKeyboard& k) { k.press(Key::Ctrl('C')); }},
        {"Alt-X", [](FakeKeyboard& k) { k.extended(Scan::F2); },
         [](FakeKeyboard& k) { k.extended(Scan::AltX); }},
    };
    for (const Case& c : cases) {
        c.answersBefore(keys);
        c.wayOut(keys);
        EXPECT_EXIT(LoadTerminalConfig(ctx), testing::ExitedWithCode(0), "") << c.where;
        EXPECT_FALSE(fileExists("VEKTNC.CFG")) << c.where;
        // The name the dialogue writes under before VEKTNC.CFG exists; nothing may be left there
        // either.
        EXPECT_FALSE(fileExists(".VEKTNC.CFG.new")) << c.where;
        // The message was drawn in the child, so the parent's own console knows nothing of it.
        const std::vector<std::string> screen = screenAtExit();
        EXPECT_TRUE(std::any_of(screen.begin(), screen.end(), [](const std::string& row) {
            return row.starts_with("Setup left: VEKTNC.CFG was not written.");
        })) << c.where;
        // The child used up only its own copy of the queue. Without this the parent's keys would
        // still be there ahead of the next row's.
        keys.clear();
    }
}

TEST_F(ConfigFile, DialogueThatCannotWriteEndsWithAMessage) {
    // A directory of that name cannot be opened as a file for writing, whatever rights the test
    // runs with.
    std::filesystem::create_directory(".VEKTNC.CFG.new");
    // All nine questions have to be answered, as the file is written only after the last one.
    keys.extended(Scan::F1).extended(Scan::F1).type("Y").type("a").press(Key::Enter).type("|");
    keys.extended(Scan::F1).press(Key::Enter).press(Key::Enter).extended(Scan::F3);
    EXPECT_EXIT(LoadTerminalConfig(ctx), testing::ExitedWithCode(21), "Cannot write VEKTNC.CFG");
    EXPECT_FALSE(fileExists("VEKTNC.CFG"));
}

// Only a missing file runs the setup: one that is there and cannot be read is the file error,
// named, and stays as it is (the answers could not replace it for good).
TEST_F(ConfigFile, AFileThatCannotBeReadIsTheNamedFileErrorNotAFirstRun) {
    writeFile("VEKTNC.CFG", StandardFile);
    std::filesystem::permissions("VEKTNC.CFG", std::filesystem::perms::none);
    // Both calls stand inside the statement, so whatever BecomeAnOperator changes in the process
    // ends with the child.
    EXPECT_EXIT(
        {
            BecomeAnOperator();
            LoadTerminalConfig(ctx);
        },
        testing::ExitedWithCode(EACCES), "I/O error 13: VEKTNC.CFG: Permission denied");
    EXPECT_EQ(std::filesystem::status("VEKTNC.CFG").permissions(), std::filesystem::perms::none);
    EXPECT_EQ(readFile("VEKTNC.CFG"), StandardFile);
}

TEST(ColourNames, EveryNameHasItsNumber) {
    const char* names[] = {"DARKBLUE",   "DARKGREEN", "DARKCYAN",     "DARKRED",     "DARKMAGENTA",
                           "DARKYELLOW", "GREY",      "DARKGREY",     "LIGHTBLUE",   "LIGHTGREEN",
                           "LIGHTCYAN",  "LIGHTRED",  "LIGHTMAGENTA", "LIGHTYELLOW", "WHITE"};
    // The number is the place in the list counted from 1: LIGHTRED at index 11 has to give 12.
    // Black is the fallback because no name in the list stands for it.
    for (int i = 0; i < 15; ++i) {
        EXPECT_EQ(ColourNumber(ColourFromName(names[i], PcColour::Black)), i + 1) << names[i];
    }
    // The match is exact. The load still accepts "lightred" in a file because the name is
    // upper-cased before it gets here.
    EXPECT_EQ(ColourFromName("lightred", PcColour::Black), PcColour::Black)
        << "the caller upper-cases";
}

} // namespace vektnc
