// SPDX-License-Identifier: GPL-2.0-or-later
// The status area, the clock and date fields and the shared text routines.

#include "screen/status_area.h"
#include "screen/windows.h"
#include "terminal_fixture.h"
#include "text/text_case.h"

namespace vektnc {

// Drawing routines for the status rows, date, clock, centred lines and key labels are run on the
// fixture's screen, and the resulting characters, attributes and cursor are compared.
// RestoreTerminalWindow comes first in the screen tests, so window row 1 is screen row 5 and each
// routine's effect on the cursor and colours can be told apart. The last test checks two plain
// text helpers without a screen.
TEST_F(TerminalFixture, StatusAreaRowsAndColours) {
    RestoreTerminalWindow(ctx.screen);
    DrawStatusArea(ctx.screen);
    EXPECT_EQ(rowText(1),
              "ALT-X = Exit  ALT-H/F1 = Help    ALT-C to Clear Screen    ALT-P Connect to PBBS ");
    EXPECT_EQ(attrAt(1, 1), 11);
    EXPECT_EQ(rowText(2, 1, 22), "    Log File         T");
    EXPECT_EQ(rowText(2, 39, 45), "Rx File");
    EXPECT_EQ(attrAt(5, 2), 7);
    EXPECT_EQ(rowText(3), std::string(80, ' '));
    // One joint, 26 dashes, the 21-character title, 30 dashes, the other joint and a blank make up
    // the 80 columns.
    EXPECT_EQ(rowText(4), "\xc3" + std::string(26, '\xc4') + " KORVAN TNC Terminal " +
                              std::string(30, '\xc4') + "\xb4 ");
    // The title with its blanks covers columns 28 to 48, so these four checks sit on both sides of
    // each colour change.
    EXPECT_EQ(attrAt(27, 4), 15);
    EXPECT_EQ(attrAt(28, 4), 0x1b);
    EXPECT_EQ(attrAt(48, 4), 0x1b);
    EXPECT_EQ(attrAt(49, 4), 15);
    EXPECT_EQ(ctx.screen.textAttr(), 7);
}

TEST_F(TerminalFixture, ClockAndDateFieldsHaveLeadingZeros) {
    // Month, day, hour and minute are all single digits, so each field needs its zero; the 41
    // seconds are not shown.
    clock.set(1997, 3, 7, 9, 5, 41);
    RestoreTerminalWindow(ctx.screen);
    ctx.screen.gotoXY(30, 10);
    ShowDate(ctx.screen, ctx.today());
    EXPECT_EQ(rowText(2, 56, 65), "03/07/1997");
    EXPECT_EQ(attrAt(56, 2), 13);
    EXPECT_EQ(cursorRow(), 5) << "the date leaves the cursor at the terminal window's top-left";
    // ShowDate has moved the cursor, so it is placed again before testing that ShowClock leaves it
    // alone.
    ctx.screen.gotoXY(30, 10);
    ShowClock(ctx.screen, ctx.now());
    EXPECT_EQ(rowText(2, 70, 74), "09:05");
    EXPECT_EQ(ctx.screen.whereX(), 30) << "the clock puts the cursor back";
    EXPECT_EQ(ctx.screen.whereY(), 10);
    EXPECT_TRUE(ctx.screen.cursorVisible());
}

TEST_F(TerminalFixture, CentredLinesFollowTheSpacingRule) {
    struct Case {
        std::size_t length;
        int spaces; // -1: nothing written
    };
    // The spaces written are (77 - length) / 2 rounded down: 20 characters give 57 / 2 = 28, and
    // 77 give 0. An empty text or one of 78 and more is not written.
    const Case cases[] = {{1, 38}, {2, 37}, {3, 37}, {20, 28}, {21, 28}, {74, 1},
                          {76, 0}, {77, 0}, {0, -1}, {78, -1}, {90, -1}};
    for (const Case& c : cases) {
        RestoreTerminalWindow(ctx.screen);
        ctx.screen.gotoXY(1, 2);
        // Old text on window rows 2 and 3, which are screen rows 6 and 7, shows what is cleared
        // and what is kept.
        ctx.screen.write(std::string(80, 'x')); // row 2 full, row 3 partly
        ctx.screen.write("yyy");
        ctx.screen.gotoXY(1, 2);
        SetColours(ctx.screen, PcColour::LightGrey, PcColour::Black);
        WriteCentredLine(ctx.screen, std::string(c.length, 'T'), PcColour::White, PcColour::Blue);
        const std::string row = rowText(6);
        if (c.spaces < 0) {
            EXPECT_EQ(row, std::string(80, ' '))
                << c.length << ": only the rest of the line is cleared";
            // The cursor is still on the row it started from, so no line end was written either.
            EXPECT_EQ(cursorRow(), 6);
            continue;
        }
        // With 20 characters, 28 blanks and the text cover 48 columns and the last 32 still hold
        // x.
        EXPECT_EQ(row, std::string(c.spaces, ' ') + std::string(c.length, 'T') +
                           std::string(80 - c.spaces - c.length, 'x'))
            << "length " << c.length << ": the rest of the text's own line is kept";
        EXPECT_EQ(attrAt(c.spaces + 1, 6), 0x1f);
        EXPECT_EQ(rowText(7, 1, 3), "   ") << "the next line is cleared";
        EXPECT_EQ(ctx.screen.textAttr(), 7) << "the colours are put back";
    }
}

TEST_F(TerminalFixture, CentredWithoutLineEnd) {
    RestoreTerminalWindow(ctx.screen);
    WriteCentred(ctx.screen, std::string(20, 'T'), PcColour::White, PcColour::Blue);
    // 28 spaces and 20 characters end in column 48, and the cursor waits just after them on the
    // same row.
    EXPECT_EQ(cursorColumn(), 49);
    EXPECT_EQ(cursorRow(), 5);
}

TEST_F(TerminalFixture, KeyLabelColours) {
    RestoreTerminalWindow(ctx.screen);
    WriteKeyLabel(ctx.screen, "F1", " Com 1");
    EXPECT_EQ(rowText(5, 1, 10), "[F1] Com 1");
    // Brackets are in 5, the key's name in 15, and the text after it in 9, starting with its
    // blank.
    const std::uint8_t expected[] = {5, 15, 15, 5, 9};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(attrAt(i + 1, 5), expected[i]) << i;
    EXPECT_EQ(cursorRow(), 6);
}

TEST(TextRoutines, UpperCaseAndTwoDigits) {
    // Only the ASCII letters change; bytes above 0x7f pass through as they are.
    EXPECT_EQ(UpperCase("w1aw-5 k\x82\x81z"), "W1AW-5 K\x82\x81Z");
    EXPECT_EQ(TwoDigits(0), "00");
    EXPECT_EQ(TwoDigits(9), "09");
    EXPECT_EQ(TwoDigits(10), "10");
    // Two digits is a minimum width: longer numbers are not cut.
    EXPECT_EQ(TwoDigits(123), "123");
}

} // namespace vektnc
