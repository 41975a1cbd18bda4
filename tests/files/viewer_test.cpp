// SPDX-License-Identifier: GPL-2.0-or-later
// The text file viewer: its pauses every 23 lines, its end prompt and the screen it restores.

#include "files/text_files.h"
#include "platform/terminal/keys.h"
#include "screen/display_mode.h"
#include "screen/status_area.h"
#include "screen/windows.h"
#include "terminal_fixture.h"

#include <filesystem>

namespace vektnc {

namespace {
const std::string Prompt = "<S>top, <ENTER> to continue. . .";

// A count of 0 gives an empty text, which the tests use as an empty file.
std::string numberedLines(int count) {
    std::string text;
    for (int i = 1; i <= count; ++i) text += "line " + std::to_string(i) + "\r\n";
    return text;
}

// The viewer takes over the whole screen and gives it back before it returns, so its prompts can
// be observed only from callbacks placed between the scripted keys. Those callbacks collect what
// they see in prompts, and expectScreenBack() then compares the terminal window with the row saved
// in SetUp.
class Viewer : public TerminalFixture {
protected:
    void SetUp() override {
        DrawStatusArea(ctx.screen);
        RestoreTerminalWindow(ctx.screen);
        ctx.screen.write("terminal text");
        before_ = rowText(5);
    }
    // At each prompt (after the keys so far), the row above the prompt's and the prompt's own.
    void atPrompt() {
        keys.then([this] {
            const int row = cursorRow();
            // A prompt on row 1 has no row above it; blanks take its place, which is what an empty
            // file yields.
            const std::string above = row > 1 ? rowText(row - 1) : std::string(80, ' ');
            prompts.push_back(above.substr(0, 10) + "|" + rowText(row).substr(0, Prompt.size()));
        });
    }
    void expectScreenBack() {
        EXPECT_EQ(rowText(5), before_);
        EXPECT_EQ(cursorColumn(), 14);
        EXPECT_EQ(cursorRow(), 5);
        EXPECT_EQ(ctx.screen.window().top, 5);
    }
    std::vector<std::string> prompts;

private:
    std::string before_;
};

// Cuts or pads the line to 10 characters, the same width atPrompt() keeps of the row above the
// prompt.
std::string at(const std::string& line) {
    std::string row = line;
    row.resize(10, ' ');
    return row + "|" + Prompt;
}
} // namespace

TEST_F(Viewer, PausesAfterEvery23LinesAndAtTheEnd) {
    struct Case {
        int lines;
        std::vector<std::string> prompts;
    };
    // 50 lines pause after 23 and 46 and end after 4 more. With exactly 23 lines the pause and the
    // end prompt follow each other directly, so the row above the second prompt is the first
    // prompt, cut to "<S>top, <E".
    for (const Case& c :
         {Case{10, {at("line 10")}}, Case{23, {at("line 23"), at("<S>top, <E")}},
          Case{50, {at("line 23"), at("line 46"), at("line 50")}}, Case{0, {at("")}}}) {
        writeFile("text.txt", numberedLines(c.lines));
        // The fixture lives through all the cases, so the prompts of the one before must go.
        prompts.clear();
        keys.press(Key::Enter);
        for (std::size_t i = 0; i < c.prompts.size(); ++i) {
            atPrompt();
            // The Esc must leave the prompt waiting; the Enter is what continues.
            keys.press(Key::Esc).press(Key::Enter);
        }
        ViewTextFile(ctx);
        EXPECT_EQ(prompts, c.prompts) << c.lines << " lines";
        expectScreenBack();
    }
}

TEST_F(Viewer, StopAtTheFirstPauseEndsAtOnce) {
    writeFile("text.txt", numberedLines(50));
    keys.press(Key::Enter);
    atPrompt();
    keys.press('s');
    ViewTextFile(ctx);
    EXPECT_EQ(prompts, std::vector<std::string>{at("line 23")});
    // No key left over, and just one prompt seen: the S was read and the other 27 lines were not
    // shown.
    EXPECT_EQ(keys.remaining(), 0u);
    expectScreenBack();
}

TEST_F(Viewer, LinesAreLightCyanAndALongLineShowsItsFirst255OnFourRows) {
    writeFile("long.txt", std::string(300, 'w') + "\r\nnext\r\n");
    std::vector<std::string> rows;
    std::uint8_t attr = 0;
    // Runs at the end prompt, while the text is still on the screen.
    keys.press(Key::Enter).then([&] {
        for (int row = 1; row <= 6; ++row) rows.push_back(rowText(row));
        attr = attrAt(1, 1);
    });
    keys.press(Key::Enter);
    ViewTextFile(ctx);
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[0], std::string(80, 'w'));
    // 255 characters are three rows of 80 and 15 on the fourth; the remaining 45 are dropped, so
    // "next" starts on row 5.
    EXPECT_EQ(rows[3].substr(0, 16), std::string(15, 'w') + " ");
    EXPECT_EQ(rows[4].substr(0, 5), "next ");
    EXPECT_EQ(rows[5].substr(0, Prompt.size()), Prompt);
    EXPECT_EQ(attr, 11);
    expectScreenBack();
}

TEST_F(Viewer, PickerShowsTheViewersTitleWhateverTheSendLeft) {
    writeFile("a.txt", "x\r\n");
    // The layout is shared through ctx, so the viewer has to set its own before it opens the
    // picker.
    ctx.pickerLayout = {5, 15, 10, 3, 112, 31, 1}; // as a send leaves it
    std::string top;
    keys.then([&] { top = rowText(1); }).press(Key::Esc);
    ViewTextFile(ctx);
    EXPECT_EQ(top.substr(0, 4), "\xc9\xcd\xb5 ");
    EXPECT_EQ(top.substr(4, 71),
              "Type the filename or use the arrow keypad to view.  Press <ESC> to Exit");
    expectScreenBack();
}

TEST_F(Viewer, AFileThatCannotBeOpenedGivesANoticeWithTheScreenBack) {
    writeFile("gone.txt", "x\r\n");
    // The file vanishes after the picker has listed it, so opening it is what fails.
    keys.then([] { std::filesystem::remove("gone.txt"); }).press(Key::Enter);
    ViewTextFile(ctx);
    // The notice goes below the restored text on row 5 and does not overwrite it.
    EXPECT_EQ(rowText(6).substr(0, 66),
              "*** Text file GONE.TXT: No such file or directory - not shown     ");
    EXPECT_EQ(rowText(5), "terminal text" + std::string(67, ' '));
}

TEST_F(Viewer, InTheFiftyLineModeTheRowsBelowTheSavedOnesAreKept) {
    ToggleDisplayMode(ctx.screen, ctx.state.displayMode);
    RestoreTerminalWindow(ctx.screen);
    // Row 40 of a window that starts at screen row 5 is screen row 44, beyond the 25 rows of the
    // normal mode.
    ctx.screen.gotoXY(1, 40);
    ctx.screen.write("row 44 text");
    writeFile("a.txt", "x\r\n");
    keys.press(Key::Esc);
    ViewTextFile(ctx);
    EXPECT_EQ(rowText(44).substr(0, 11), "row 44 text");
}

} // namespace vektnc
