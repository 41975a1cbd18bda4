// SPDX-License-Identifier: GPL-2.0-or-later
// The help pop-up: every line, its colours and columns, and Esc as the only way out.

#include "help/help_title.h"
#include "platform/terminal/keys.h"
#include "screen/windows.h"
#include "terminal_fixture.h"

namespace vektnc {

namespace {
// ShowHelp returns only after the pop-up is closed and the screen restored, so its contents cannot
// be read from ctx.screen afterwards. The tests look at console.lastCells instead, the last
// picture painted, which still holds the pop-up.
class Help : public TerminalFixture {
protected:
    void SetUp() override {
        RestoreTerminalWindow(ctx.screen);
        ctx.screen.write("some traffic");
    }
    // Columns and rows count from 1 as on the screen: column 5 of row 5 is cell 4 * 80 + 4 = 324.
    const Cell& painted(int column, int row) const {
        return console.lastCells.at(static_cast<std::size_t>((row - 1) * 80 + column - 1));
    }
    // The defaults are the 69 columns inside the frame, whose sides stand at columns 5 and 75;
    // padded() fills the expected text to the same width.
    std::string paintedRow(int row, int from = 6, int to = 74) const {
        std::string text;
        for (int column = from; column <= to; ++column)
            text.push_back(char(painted(column, row).ch));
        return text;
    }
};

std::string padded(std::string text) {
    text.resize(69, ' ');
    return text;
}
} // namespace

TEST_F(Help, ShowsAllFifteenLinesInTheirColumns) {
    // The wait until 1000 lets the pop-up be painted before the Esc closes it.
    keys.at(1000).press(Key::Esc);
    const std::vector<Cell> before(ctx.screen.cells(), ctx.screen.cells() + 80 * 25);
    ShowHelp(ctx);
    ASSERT_FALSE(console.lastCells.empty());

    // What the operator saw while the pop-up waited for Esc.
    EXPECT_EQ(painted(5, 5).ch, 201);
    // With the frame on rows 5 and 21, rows 6 to 20 hold exactly the fifteen lines.
    EXPECT_EQ(painted(75, 21).ch, 188) << "one row taller, so that no line scrolls away";
    EXPECT_EQ(painted(5, 5).attr, 15);
    EXPECT_EQ(paintedRow(6), padded("             VEK TNC Terminal  -  written by KORVAN"));
    EXPECT_EQ(paintedRow(7), padded(""));
    EXPECT_EQ(paintedRow(8),
              padded("Alt-H/F1 : This Help Screen        \xba   ALT-C : Clear Screen"));
    EXPECT_EQ(paintedRow(10),
              padded("   CTL-D : DOS Shell               \xba   CTL-K : NODEHEARD List"));
    EXPECT_EQ(paintedRow(16),
              padded("   ALT-I : Mini Menu Commands      \xba  ALT- - : Show Macro Keys"));
    EXPECT_EQ(paintedRow(17),
              padded("   ALT-Z : Toggle 25/50 Line Mode  \xba   ALT-W : String Alert"));
    EXPECT_EQ(paintedRow(18),
              padded("      F2 : Station ID Options      \xba     F10 : Remote Mode"));
    EXPECT_EQ(paintedRow(19), padded(""));
    EXPECT_EQ(paintedRow(20),
              padded("     ALT-X to Exit Program              Press ESC to Quit Help Menu"));

    // Key names white, " : " light green, labels light cyan, separator cyan, all on blue.
    struct Colour {
        int column;
        std::uint8_t attr;
    };
    // On row 8 the first key name fills columns 6 to 13, its colon is at 15 and its label starts
    // at 17; the separator is at 41. Column 50 is the blank before the second colon and is already
    // green.
    for (const Colour& c :
         {Colour{6, 0x1f}, Colour{13, 0x1f}, Colour{15, 0x1a}, Colour{17, 0x1b}, Colour{41, 0x13},
          Colour{45, 0x1f}, Colour{50, 0x1a}, Colour{53, 0x1b}}) {
        EXPECT_EQ(painted(c.column, 8).attr, c.attr) << "column " << c.column;
    }
    // The upper four bits of an attribute are the background, and 1 is blue.
    EXPECT_EQ(painted(74, 8).attr >> 4, 1) << "the inside cleared in blue";
    EXPECT_EQ(painted(6, 6).attr, 0x1f) << "the title in white";
    EXPECT_EQ(painted(6, 20).attr, 0x1f);
    EXPECT_EQ(painted(60, 20).attr, 0x1f) << "the closing line all in white";

    // Compares characters and colours of all 25 rows with the copy taken before the call.
    EXPECT_EQ(std::vector<Cell>(ctx.screen.cells(), ctx.screen.cells() + 80 * 25), before);
    EXPECT_TRUE(ctx.screen.cursorVisible());
    EXPECT_EQ(ctx.screen.window().top, 5);
}

TEST_F(Help, OnlyEscClosesIt) {
    keys.at(100).press(Key::Enter).extended(Scan::Up).extended(Scan::F1).type("q ");
    // An extended key whose scan code has the value of Esc is not Esc.
    keys.at(200).extended(Key::Esc);
    keys.at(5000).press(Key::Esc);
    ShowHelp(ctx);
    // Had an earlier key closed the pop-up, the clock would have stopped before 5000 and keys
    // would be left over.
    EXPECT_EQ(clock.now(), 5000);
    EXPECT_EQ(keys.remaining(), 0u);
}

} // namespace vektnc
