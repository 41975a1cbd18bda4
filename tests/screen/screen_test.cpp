// SPDX-License-Identifier: GPL-2.0-or-later
// The cell screen and its text window.

#include "screen/notice_line.h"
#include "screen/screen.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace vektnc {

namespace {
// Screens of their own are written to through windows of several sizes, then checked cell by cell
// for wrapping, scrolling, clearing, colours and the rows kept in the history. The helper reads
// cells by screen column and row, while gotoXY, whereX and whereY count from the window's top-left
// corner, so the tests mix both kinds of coordinate. Rows enter the history by scrolling out of
// the terminal window or through keepTerminalRows. The last test checks how a long notice is
// broken over several rows.
std::string row(const Screen& screen, int row, int from, int to) {
    std::string text;
    for (int column = from; column <= to; ++column)
        text.push_back(static_cast<char>(screen.at(column, row).ch));
    return text;
}
} // namespace

TEST(ScreenWindow, WritesWrapAtTheRightEdgeAndScrollBelowTheLastRow) {
    Screen screen;
    screen.setWindow(11, 3, 15, 4); // 5 x 2
    screen.setTextAttr(0x1e);
    // "abcde" fills row 3 and "fg" goes on to row 4, which leaves the cursor in window column 3.
    screen.write("abcdefg");
    EXPECT_EQ(row(screen, 3, 11, 15), "abcde");
    EXPECT_EQ(row(screen, 4, 11, 15), "fg   ");
    EXPECT_EQ(screen.whereX(), 3);
    screen.write("hijkl"); // fills row 4; wrapping past the last row scrolls
    EXPECT_EQ(row(screen, 3, 11, 15), "fghij");
    EXPECT_EQ(row(screen, 4, 11, 15), "kl   ");
    // Column 13 lies just after "kl" and has not been written since the scroll, so its attribute
    // comes from the clearing.
    EXPECT_EQ(screen.at(13, 4).attr, 0x1e)
        << "the new bottom row is cleared in the current attribute";
    EXPECT_EQ(row(screen, 3, 10, 10), " ") << "nothing outside the window changes";
    EXPECT_EQ(row(screen, 3, 16, 16), " ");
}

TEST(ScreenWindow, ControlCharactersMoveTheCursor) {
    Screen screen;
    screen.setWindow(1, 5, 80, 25);
    // Backspace only moves the cursor back onto the 'b'; the X then overwrites it.
    screen.write("ab\bX");
    EXPECT_EQ(row(screen, 5, 1, 3), "aX ");
    screen.write("\r");
    EXPECT_EQ(screen.whereX(), 1);
    screen.write("\b"); // backspace in the first column stays there
    EXPECT_EQ(screen.whereX(), 1);
    screen.write("\n");
    EXPECT_EQ(screen.whereY(), 2);
    EXPECT_EQ(screen.whereX(), 1);
    screen.write("\a");
    EXPECT_EQ(row(screen, 6, 1, 1), " ") << "a bell is not drawn";
    // Bells are counted until taken, and taking them sets the count back to zero.
    EXPECT_EQ(screen.takeBells(), 1u);
    EXPECT_EQ(screen.takeBells(), 0u);
}

TEST(ScreenWindow, CursorOutsideTheWindowIsRefused) {
    Screen screen;
    screen.setWindow(6, 6, 40, 11);
    screen.gotoXY(3, 4);
    // The window is 35 columns by 6 rows, so column 36, row 7 and column 0 each lie one step
    // outside. Each call is ignored as a whole and the cursor stays at 3, 4.
    screen.gotoXY(36, 1);
    screen.gotoXY(1, 7);
    screen.gotoXY(0, 1);
    EXPECT_EQ(screen.whereX(), 3);
    EXPECT_EQ(screen.whereY(), 4);
    screen.setWindow(1, 1, 80, 25);
    EXPECT_EQ(screen.whereX(), 1) << "a newly active window puts the cursor at its top-left";
    EXPECT_EQ(screen.whereY(), 1);
}

TEST(ScreenWindow, ClearInsertAndDeleteStayInsideTheWindow) {
    Screen screen;
    screen.setWindow(1, 1, 80, 25);
    for (int row = 1; row <= 4; ++row) {
        screen.gotoXY(1, row);
        // Cutting to 79 characters keeps the text off column 80, so no row wraps into the next.
        screen.write(std::string(80, static_cast<char>('0' + row)).substr(0, 79));
    }
    // From here only columns 3 to 6 of rows 1 to 3 may change; the digits around them show any
    // spill.
    screen.setWindow(3, 1, 6, 3);
    screen.gotoXY(2, 2);
    // Window column 2 is screen column 4, so columns 4 to 6 are blanked and the 2 in column 3
    // stays.
    screen.clrEol();
    EXPECT_EQ(row(screen, 2, 1, 8), "222   22");
    screen.gotoXY(1, 1);
    // The window's part of each row moves down one: row 2 takes the four 1s between its own outer
    // 2s, and row 3 takes the "2" and three blanks left by clrEol.
    screen.insLine();
    EXPECT_EQ(row(screen, 1, 1, 8), "11    11");
    EXPECT_EQ(row(screen, 2, 1, 8), "221111"
                                    "22");
    EXPECT_EQ(row(screen, 3, 1, 8), "332   33") << "the window's last row is pushed out";
    EXPECT_EQ(row(screen, 4, 1, 8), "44444444");
    // The rows move up again, so the 1s return to row 1 and the window's last row becomes blank.
    // The 3s pushed out earlier do not come back.
    screen.delLine();
    EXPECT_EQ(row(screen, 1, 1, 8), "11111111");
    EXPECT_EQ(row(screen, 3, 1, 8), "33    33");
    screen.textBackground(PcColour::Blue);
    screen.clrScr();
    EXPECT_EQ(row(screen, 2, 1, 8), "22    22");
    // Clearing uses the current attribute: blue background 1 over the default light grey 7.
    EXPECT_EQ(screen.at(3, 2).attr, 0x17);
}

TEST(ScreenWindow, WriteNoMoveLeavesTheCursor) {
    Screen screen;
    screen.setWindow(1, 5, 80, 25);
    screen.gotoXY(80, 21);
    // Window row 21 is screen row 25, so this is the screen's last cell. A plain write here would
    // wrap and scroll, carrying the Z up to row 24.
    screen.writeNoMove('Z');
    EXPECT_EQ(screen.at(80, 25).ch, 'Z');
    EXPECT_EQ(screen.whereX(), 80);
    EXPECT_EQ(screen.whereY(), 21);
    EXPECT_EQ(screen.at(1, 24).ch, ' ') << "no scroll";
}

TEST(ScreenWindow, ColoursSetTheAttributeBits) {
    Screen screen;
    screen.setTextAttr(0);
    screen.textColor(PcColour::Yellow);
    screen.textBackground(PcColour::Blue);
    EXPECT_EQ(screen.textAttr(), 0x1e);
    // 0x9e is the blink bit 0x80, blue background 0x10 and yellow 0x0e; setting cyan leaves 0x13.
    screen.setTextAttr(0x9e);
    screen.textColor(PcColour::Cyan);
    EXPECT_EQ(screen.textAttr(), 0x13) << "a foreground colour clears blink";
    // LightBlue is 9, and shifted whole into the background its high bit would land on the blink
    // bit.
    screen.textBackground(PcColour::LightBlue);
    EXPECT_EQ(screen.textAttr(), 0x13) << "backgrounds are 0-7";
}

TEST(ScreenHistory, RowsScrollingOutOfTheTerminalWindowAreKeptAndNoOthers) {
    Screen screen;
    screen.setWindow(1, TerminalWindowTop, 80, 25);
    for (int n = 1; n <= 30; ++n) {
        screen.setTextAttr(n % 2 == 1 ? 0x0b : 0x0d);
        screen.write("line " + std::to_string(n) + "\r\n");
    }
    // 30 lines and the cursor's row in a window of 21 rows.
    ASSERT_EQ(screen.history.size(), 10u);
    EXPECT_EQ(screen.history.text(0), "line 1");
    EXPECT_EQ(screen.history.text(9), "line 10");
    std::array<Cell, ScreenColumns> row;
    screen.history.draw(1, row.data(), ScreenColumns);
    EXPECT_EQ(row[0].attr, 0x0d);

    struct Other {
        const char* what;
        TextWindow window;
    };
    // Each window differs from the terminal window in at least one edge; the last differs only in
    // its top row.
    for (const Other& other : {Other{"the status window", {1, 1, 80, 5}},
                               Other{"the pop-up drawing window", {1, 1, 80, 24}},
                               Other{"a pop-up's inside", {6, 6, 60, 10}},
                               Other{"a window below the terminal window's top", {1, 6, 80, 25}}}) {
        screen.setWindow(other.window.left, other.window.top, other.window.right,
                         other.window.bottom);
        // Thirty line ends are more than the tallest of these windows holds, so each one does
        // scroll.
        for (int n = 0; n < 30; ++n) screen.write("other\r\n");
        EXPECT_EQ(screen.history.size(), 10u) << other.what;
    }
}

TEST(ScreenHistory, ARowTheWindowWrappedIsKeptAsGoingOn) {
    Screen screen;
    screen.setWindow(1, TerminalWindowTop, 80, 25);
    // The x's take a full row and 20 columns of the next, and "short" takes the third, leaving the
    // cursor on the fourth.
    screen.write(std::string(100, 'x') + "\r\nshort\r\n");
    // Seventeen line ends reach the window's last row and the other four scroll, pushing out the
    // three text rows and a blank one.
    for (int n = 0; n < 21; ++n) screen.write("\r\n");
    ASSERT_GE(screen.history.size(), 3u);
    EXPECT_EQ(screen.history.text(0), std::string(80, 'x'));
    EXPECT_TRUE(screen.history.continues(0));
    EXPECT_FALSE(screen.history.continues(1)) << "the line ended there";
    EXPECT_FALSE(screen.history.continues(2));
}

TEST(ScreenHistory, KeepingTheWindowsRowsStopsAtTheLastThatHoldsText) {
    Screen screen;
    screen.setWindow(1, TerminalWindowTop, 80, 25);
    screen.write("one\r\n\r\nthree\r\n\r\n");
    // The blank row between "one" and "three" is kept because text follows it; the blank rows
    // after "three" are not.
    screen.keepTerminalRows();
    ASSERT_EQ(screen.history.size(), 3u);
    EXPECT_EQ(screen.history.text(1), "");
    EXPECT_EQ(screen.history.text(2), "three");
}

// A notice longer than a row goes on over the next rows, broken between words, in its colour;
// nothing of it is cut, and the text colour in force is kept.
TEST(NoticeLine, ALongNoticeGoesOnOverTheNextRows) {
    struct Case {
        std::string text;
        std::vector<std::string> rows; // of a window 20 columns wide: 19 to a row
    };
    // "/dev/lp0 - print" is 16 characters and " log" would make 20, one too many, so the break
    // comes before "log". The alphabet has no blank to break at and is split after 19 letters.
    const Case cases[] = {
        {"short notice", {"short notice"}},
        {"*** No printer: /dev/lp0 - print log off",
         {"*** No printer:", "/dev/lp0 - print", "log off"}},
        {"abcdefghijklmnopqrstuvwxyz", {"abcdefghijklmnopqrs", "tuvwxyz"}},
    };
    for (const Case& c : cases) {
        Screen screen;
        screen.setWindow(1, 1, 20, 10);
        screen.setTextAttr(0x07);
        WriteNoticeLine(screen, c.text, PcColour::Yellow);
        for (std::size_t i = 0; i < c.rows.size(); ++i) {
            std::string shown = row(screen, static_cast<int>(i) + 1, 1, 20);
            // For a row of blanks find_last_not_of gives npos, and npos + 1 is 0, so the whole
            // string is erased.
            shown.erase(shown.find_last_not_of(' ') + 1);
            EXPECT_EQ(shown, c.rows[i]) << c.text;
            EXPECT_EQ(screen.at(1, static_cast<int>(i) + 1).attr, 0x0e) << c.text;
        }
        EXPECT_EQ(screen.whereY(), static_cast<int>(c.rows.size()) + 1) << c.text;
        EXPECT_EQ(screen.textAttr(), 0x07);
    }
}

} // namespace vektnc
