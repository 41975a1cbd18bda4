// SPDX-License-Identifier: GPL-2.0-or-later
// Autocmd.Tnc: loading, sending, the define dialogue and the mini menu's choice.

#include "child_run.h"
#include "dos_lines.h"
#include "platform/terminal/keys.h"
#include "screen/windows.h"
#include "terminal_fixture.h"
#include "tnc/auto_commands.h"

#include <filesystem>

namespace vektnc {

namespace {

// Runs the automatic command lists through a simulated terminal: a file is written, a call loads,
// sends or defines the lists, and the checks read back serial bytes, painted pictures, simulated
// time or the file itself. A list file has 22 lines: a marker, ten begin commands, a second marker
// and ten end commands. Loading fills two ten-entry lists in the context, and sending takes one of
// them. Time comes from the fixture's clock, so waits are compared as exact milliseconds from
// `start`. Calls that end the program run in a child process, which leaves the file on disk to
// compare.
std::vector<std::string> numbered(const std::string& prefix) {
    std::vector<std::string> lines;
    for (int i = 1; i <= 10; ++i) lines.push_back(prefix + std::to_string(i));
    return lines;
}

// SetUp restores the terminal window and opens the port before it takes `start`, so time spent
// there does not count in the tests.
class AutoCommands : public TerminalFixture {
protected:
    void SetUp() override {
        RestoreTerminalWindow(ctx.screen);
        openCom1();
        start = clock.now();
    }
    void writeStandardFile() {
        std::vector<std::string> lines{"marker one"};
        for (const auto& line : numbered("BEGIN ")) lines.push_back(line);
        // Stands in the place of the second marker. Position decides, not content: index 0 and
        // index 11 are skipped, 1 to 10 are the begin list and 12 to 21 the end list.
        lines.push_back("");
        for (const auto& line : numbered("END ")) lines.push_back(line);
        writeFile("AUTOCMD.TNC", DosLines(lines));
    }
    // Sent bytes as text, each with its time from `start`.
    std::vector<std::pair<std::string, std::int64_t>> sentLines() const {
        // A line is complete at its carriage return, which stays in the text and gives the line
        // its time. Bytes after the last carriage return are left out of the result, so a test
        // that must see those has to look at the raw bytes.
        std::vector<std::pair<std::string, std::int64_t>> lines;
        std::string current;
        for (const SentByte& sent : serial.sent()) {
            current.push_back(static_cast<char>(sent.byte));
            if (sent.byte == 13) {
                lines.emplace_back(current, sent.ms - start);
                current.clear();
            }
        }
        return lines;
    }
    // Zero point for the times above. A test that runs several rounds sets it again at the start
    // of a round.
    std::int64_t start = 0;
};
} // namespace

TEST_F(AutoCommands, LoadsBothListsIgnoringTheMarkerLines) {
    writeStandardFile();
    LoadAutoCommands(ctx);
    EXPECT_EQ(ctx.autoCommands.BeginCommands[0], "BEGIN 1");
    EXPECT_EQ(ctx.autoCommands.BeginCommands[9], "BEGIN 10");
    EXPECT_EQ(ctx.autoCommands.EndCommands[0], "END 1");
    EXPECT_EQ(ctx.autoCommands.EndCommands[9], "END 10");
}

TEST_F(AutoCommands, ShortFilesLongLinesAndCtrlZ) {
    // BEACON 10 is the eleventh line: marker, MONITOR ON, the long line, seven blanks, then this
    // one. It therefore belongs in the last begin entry, index 9, and the file stops before the
    // second marker.
    writeFile("Autocmd.Tnc", DosLines({"", "MONITOR ON", std::string(300, 'X'), "", "", "", "", "",
                                       "", "", "BEACON 10"}));
    // Seeds an entry the short file does not reach. Loading has to empty it, or a command from an
    // earlier load would still be sent.
    ctx.autoCommands.EndCommands[3] = "stale";
    LoadAutoCommands(ctx);
    // 300 characters are cut to 255 and the other 45 are dropped. If they became an entry of their
    // own, BEACON 10 would move out of index 9.
    EXPECT_EQ(ctx.autoCommands.BeginCommands[1].size(), 255u);
    EXPECT_EQ(ctx.autoCommands.BeginCommands[9], "BEACON 10");
    for (const auto& command : ctx.autoCommands.EndCommands) EXPECT_EQ(command, "");

    // THREE comes after the Ctrl-Z byte and would be begin entry 3 if reading went on, so an empty
    // index 2 shows that it stopped.
    writeFile("Autocmd.Tnc", DosLines({"", "ONE", "TWO"}) + "\x1a" + DosLines({"THREE"}));
    LoadAutoCommands(ctx);
    EXPECT_EQ(ctx.autoCommands.BeginCommands[1], "TWO");
    EXPECT_EQ(ctx.autoCommands.BeginCommands[2], "") << "Ctrl-Z ends the file";
}

TEST_F(AutoCommands, CheckOptionShowsBothNoticesThreeSecondsEach) {
    writeStandardFile();
    ctx.state.commandLineOption = "/CHECK";
    LoadAutoCommands(ctx);
    // Two notices of 3000 ms, one after the other. The history holds one picture for each of them,
    // which is why it can be indexed by notice below.
    EXPECT_EQ(clock.now() - start, 6000);
    ASSERT_EQ(console.history.size(), 2u);
    EXPECT_EQ(console.rowOf(0, 6).substr(5, 28), " Loading Begin Autocommands ");
    EXPECT_EQ(console.rowOf(1, 6).substr(5, 26), " Loading End Autocommands ");
}

TEST_F(AutoCommands, PacedSendingWaits200msAfterEachCommand) {
    writeFile("Autocmd.Tnc", DosLines({"", "MONITOR ON", "", "ECHO OFF"}));
    LoadAutoCommands(ctx);
    SendAutoCommands(ctx, ctx.autoCommands.BeginCommands, Pacing::Paced);
    const auto lines = sentLines();
    // Eleven lines are the Ctrl-C line and then the ten entries. Empty entries are sent too, as a
    // bare carriage return, so the count does not depend on how many commands the file defines.
    ASSERT_EQ(lines.size(), 11u);
    // Ctrl-C costs no wait of its own: it and the first command both leave at 0. Entry n then
    // leaves at (n - 1) * 200, so the second goes at 200 and the tenth at 1800.
    EXPECT_EQ(lines[0], std::make_pair(std::string("\x03\r"), std::int64_t{0}));
    EXPECT_EQ(lines[1], std::make_pair(std::string("MONITOR ON\r"), std::int64_t{0}));
    EXPECT_EQ(lines[2], std::make_pair(std::string("\r"), std::int64_t{200}));
    EXPECT_EQ(lines[3], std::make_pair(std::string("ECHO OFF\r"), std::int64_t{400}));
    EXPECT_EQ(lines[10], std::make_pair(std::string("\r"), std::int64_t{1800}));
    // The wait also follows the tenth command: 1800 + 200.
    EXPECT_EQ(clock.now() - start, 2000);
}

TEST_F(AutoCommands, UnpacedSendingWaitsOnceAtTheEnd) {
    writeStandardFile();
    LoadAutoCommands(ctx);
    SendAutoCommands(ctx, ctx.autoCommands.EndCommands, Pacing::Unpaced);
    const auto lines = sentLines();
    ASSERT_EQ(lines.size(), 11u);
    // Without pacing the Ctrl-C line and the ten commands leave in the same millisecond. The
    // single 200 ms wait shows only in the clock after the call.
    for (const auto& [text, ms] : lines) EXPECT_EQ(ms, 0) << text;
    EXPECT_EQ(lines[10].first, "END 10\r");
    EXPECT_EQ(clock.now() - start, 200);
}

TEST_F(AutoCommands, InitialisationCommandsChoice) {
    // One key press at the menu and the first command expected on the wire. B and E work in either
    // case, while Esc and Enter leave without sending.
    struct Case {
        std::uint8_t key;
        std::string firstCommand; // empty: nothing is sent
    };
    const Case cases[] = {
        {'B', "BEGIN 1\r"}, {'b', "BEGIN 1\r"}, {'e', "END 1\r"}, {Key::Esc, ""}, {Key::Enter, ""}};
    writeStandardFile();
    for (const Case& c : cases) {
        // The rounds share one serial line and one clock, so both are reset here. Otherwise the
        // lines of an earlier choice would be counted again.
        serial.clearSent();
        start = clock.now();
        // The x and F1 come before the real choice. A menu that closed on an unknown key would
        // send nothing and fail the first three cases.
        keys.type("x").extended(Scan::F1).press(c.key); // other keys are ignored
        ChooseInitCommands(ctx);
        const auto lines = sentLines();
        if (c.firstCommand.empty()) {
            EXPECT_TRUE(lines.empty()) << "key " << int(c.key);
        } else {
            ASSERT_EQ(lines.size(), 11u) << "key " << int(c.key);
            // Index 1, because index 0 is the Ctrl-C line that goes ahead of the list.
            EXPECT_EQ(lines[1].first, c.firstCommand);
        }
        EXPECT_EQ(ctx.screen.window().top, 5) << "the pop-up is closed";
    }
}

TEST_F(AutoCommands, EndChoiceShowsTheTncAnswers) {
    writeStandardFile();
    // The answer is due at once, so it arrives while the end commands are being handled. It must
    // appear on row 5, the top row of the terminal window, instead of being lost during the
    // sending.
    serial.receiveAt(0, "cmd:MONITOR was ON\r\n");
    keys.type("E");
    ChooseInitCommands(ctx);
    EXPECT_EQ(rowText(5, 1, 18), "cmd:MONITOR was ON");
}

// No explicit load takes place here. The choice itself reads the file, so the second one must send
// the new text and not the list kept from the first.
TEST_F(AutoCommands, EditedFileIsSentAtOnce) {
    writeStandardFile();
    keys.type("B");
    ChooseInitCommands(ctx);
    writeFile("AUTOCMD.TNC", DosLines({"", "NEW FIRST"}));
    serial.clearSent();
    keys.type("B");
    ChooseInitCommands(ctx);
    EXPECT_EQ(sentLines()[1].first, "NEW FIRST\r");
}

TEST_F(AutoCommands, DefineDialogueWritesTheFileAndEnds) {
    keys.type("MONITOR ON").press(Key::Enter);
    // The entry takes 79 characters; the six typed beyond that are dropped and do not spill into
    // entry 3.
    keys.type(std::string(85, 'L')).press(Key::Enter); // cut at 79
    for (int i = 3; i <= 10; ++i) keys.press(Key::Enter);
    // Two backspaces turn "mon off" into "mon o", and FF makes it "mon oFF". The result also shows
    // that the case is kept as typed.
    keys.type("mon off").press(Key::Backspace).press(Key::Backspace).type("FF").press(Key::Enter);
    for (int i = 2; i <= 10; ++i) keys.press(Key::Enter);
    // EXPECT_EXIT runs the call in a child process, so changes to `ctx` do not come back to this
    // one. The queued keys must be complete beforehand, and the results are read from the file and
    // from what was kept at the child's exit.
    EXPECT_EXIT(LoadAutoCommands(ctx), testing::ExitedWithCode(0), "");
    std::vector<std::string> lines{std::string(AutoCommandMarker), "MONITOR ON",
                                   std::string(79, 'L')};
    // Padding with empty strings builds the full layout: 11 lines up to the second marker, 22 in
    // total. Skipped entries are written as blank lines, since a missing one would shift the
    // commands after it.
    lines.resize(11);
    lines.push_back(std::string(AutoCommandMarker));
    lines.push_back("mon oFF");
    lines.resize(22);
    EXPECT_EQ(readFile("Autocmd.Tnc"), DosLines(lines));
    const auto screen = screenAtExit();
    ASSERT_GE(screen.size(), 6u);
    EXPECT_EQ(screen[4].substr(0, 27), "AUTOCMD.TNC has been saved.");
    EXPECT_EQ(screen[5].substr(0, 20), "Please rerun VEKTNC.");
    EXPECT_TRUE(wireAtExit().empty()) << "no TNC command is sent";
}

TEST_F(AutoCommands, DefineDialogueWithEmptyEntries) {
    // Ten begin and ten end entries, one Enter for each.
    for (int i = 0; i < 20; ++i) keys.press(Key::Enter);
    EXPECT_EXIT(LoadAutoCommands(ctx), testing::ExitedWithCode(0), "");
    std::vector<std::string> lines{std::string(AutoCommandMarker)};
    lines.resize(11);
    lines.push_back(std::string(AutoCommandMarker));
    lines.resize(22);
    EXPECT_EQ(readFile("Autocmd.Tnc"), DosLines(lines));
}

TEST_F(AutoCommands, DefineDialogueHeadings) {
    // Runs in this process up to the first key it waits for.
    try {
        // No key is queued, so the first wait for input throws and the picture painted by then can
        // be examined here without a child process.
        DefineAutoCommands(ctx);
    } catch (const KeyScriptExhausted&) {}
    ASSERT_FALSE(console.history.empty());
    EXPECT_EQ(console.rowOf(0, 5).substr(0, 27), "Define Begin Auto Commands.");
    EXPECT_EQ(console.rowOf(0, 7).substr(0, 35), "<ENTER> on each blank line to skip.");
    EXPECT_EQ(console.rowOf(0, 10).substr(0, 3), "1> ");
    // Labels are three columns wide: "1> " is padded to match "10>", so the entries start in the
    // same column.
    EXPECT_EQ(console.rowOf(0, 19).substr(0, 3), "10>");
    EXPECT_EQ(attrAt(1, 10), 11);
    EXPECT_EQ(attrAt(2, 10), 6);
}

// Only a missing file is defined anew: twenty commands asked for a file that is there and
// cannot be read could not be saved over it either.
TEST_F(AutoCommands, AFileThatCannotBeReadIsTheNamedFileErrorNotADefinition) {
    writeStandardFile();
    const std::string file = readFile("AUTOCMD.TNC");
    // Loading must tell "cannot be opened" from "does not exist"; only the second leads to the
    // dialogue. The exit code is EACCES, the 13 in the message.
    std::filesystem::permissions("AUTOCMD.TNC", std::filesystem::perms::none);
    EXPECT_EXIT(
        {
            BecomeAnOperator();
            LoadAutoCommands(ctx);
        },
        testing::ExitedWithCode(EACCES), "I/O error 13: AUTOCMD.TNC: Permission denied");
    // The refused call must leave the file as it was. Its mode is checked first, because reading
    // the contents needs the permission given back on the next line.
    EXPECT_EQ(std::filesystem::status("AUTOCMD.TNC").permissions(), std::filesystem::perms::none);
    std::filesystem::permissions("AUTOCMD.TNC", std::filesystem::perms::owner_read);
    EXPECT_EQ(readFile("AUTOCMD.TNC"), file);
}

TEST_F(AutoCommands, DefineDialogueThatCannotWriteEndsWithAMessage) {
    // A directory under the file's name makes opening it for writing fail with EISDIR, which is 21
    // on Linux and becomes the exit code. The dialogue is called directly, and its twenty entries
    // are supplied so that it gets as far as saving.
    std::filesystem::create_directory("Autocmd.Tnc");
    for (int i = 0; i < 20; ++i) keys.press(Key::Enter);
    EXPECT_EXIT(DefineAutoCommands(ctx), testing::ExitedWithCode(21), "Cannot write AUTOCMD.TNC");
}

} // namespace vektnc
