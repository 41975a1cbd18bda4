// SPDX-License-Identifier: GPL-2.0-or-later
// Pop-ups over the saved screen, and the 25/50-line modes.

#include "screen/display_mode.h"
#include "screen/popup.h"
#include "screen/windows.h"
#include "terminal_fixture.h"

#include <array>

namespace vektnc {

namespace {
// Tests draw framed boxes over a saved copy of the screen, close them again, and switch between 25
// and 50 rows. The fixture first fills 50 rows with a pattern, so a lost, shifted or uncleared
// cell shows up in a comparison. Each test then works on the shared ctx.screen: opening saves what
// is there, narrows the window to the box's inside and drops an overlay, and closing restores from
// that copy. Cursor calls count from the window's corner, while cell reads count from the
// screen's.
class Popups : public TerminalFixture {
protected:
    void SetUp() override {
        RestoreTerminalWindow(ctx.screen);
        // Rows 26 to 50 are filled although 25-line mode does not show them, so a later switch to
        // 50 lines must visibly blank them. Neighbouring cells differ by one letter: column 1 of
        // row 1 gets 'C', column 2 gets 'D'.
        for (int row = 1; row <= 50; ++row) {
            for (int column = 1; column <= 80; ++column) {
                ctx.screen.poke(column, row, static_cast<std::uint8_t>('A' + (row + column) % 26),
                                static_cast<std::uint8_t>(row % 16));
            }
        }
    }
    // The cells are copied out, so the result can still be compared after the screen has changed.
    std::vector<Cell> topRows() const { return {ctx.screen.cells(), ctx.screen.cells() + 80 * 25}; }
};
} // namespace

TEST_F(Popups, OpenGivesTheInteriorAsWindowWithHiddenCursorAndWhiteText) {
    // Yellow on blue differs from the pop-up's attribute 15, so the white text expected below can
    // only come from the OpenPopup argument.
    SetColours(ctx.screen, PcColour::Yellow, PcColour::Blue);
    OpenPopup(ctx.screen, 5, 5, 41, 12, 15, 2);
    // The frame takes one cell on each side: columns 5 to 41 are 37 wide and leave 35, rows 5 to
    // 12 are 8 high and leave 6.
    EXPECT_EQ(ctx.screen.window().width(), 35);
    EXPECT_EQ(ctx.screen.window().height(), 6);
    EXPECT_EQ(cursorColumn(), 6);
    EXPECT_EQ(cursorRow(), 6);
    EXPECT_FALSE(ctx.screen.cursorVisible());
    EXPECT_EQ(ctx.screen.textAttr(), 15);
    EXPECT_EQ(rowText(6, 5, 42), "\xba" + std::string(35, ' ') + "\xba" + rowText(6, 42, 42));
    EXPECT_EQ(attrAt(20, 8), 15) << "the interior is cleared in white on black";
}

TEST_F(Popups, FrameStylesUseTheirCharacters) {
    struct Case {
        int style;
        std::array<std::uint8_t, 6> chars; // corners tl tr bl br, horizontal, vertical
    };
    const Case cases[] = {{1, {218, 191, 192, 217, 196, 179}},
                          {2, {214, 183, 211, 189, 196, 186}},
                          {3, {213, 184, 212, 190, 205, 179}},
                          {4, {201, 187, 200, 188, 205, 186}},
                          {5, {'+', '+', '+', '+', '-', '|'}}};
    for (const Case& c : cases) {
        OpenPopup(ctx.screen, 10, 3, 20, 6, 0x1f, c.style);
        // Four corners, then one cell of the bottom edge and one of the right edge, in the order
        // of Case::chars.
        const std::array<std::uint8_t, 6> seen{ctx.screen.at(10, 3).ch, ctx.screen.at(20, 3).ch,
                                               ctx.screen.at(10, 6).ch, ctx.screen.at(20, 6).ch,
                                               ctx.screen.at(15, 6).ch, ctx.screen.at(20, 4).ch};
        EXPECT_EQ(seen, c.chars) << "style " << c.style;
        EXPECT_EQ(attrAt(15, 3), 0x1f);
        // Without the close, the next style would be drawn over this box instead of over the
        // fixture's pattern.
        ClosePopup(ctx.screen);
    }
}

TEST_F(Popups, CloseRestoresScreenCursorAndAttribute) {
    const std::vector<Cell> before = topRows();
    // Relative to the terminal window, whose top is row 5, so the cursor stands on screen row 13.
    ctx.screen.gotoXY(17, 9);
    SetColours(ctx.screen, PcColour::LightGreen, PcColour::Red);
    HideCursor(ctx.screen);
    OpenPopup(ctx.screen, 5, 5, 41, 12, 15, 4);
    // At 61 characters the text is longer than the 35 columns inside, so it wraps and overwrites
    // two rows that the close has to bring back.
    ctx.screen.write("some text that wraps around the interior of the pop-up window");
    SetColours(ctx.screen, PcColour::Blue, PcColour::Green);
    ClosePopup(ctx.screen);
    EXPECT_EQ(topRows(), before);
    EXPECT_EQ(ctx.screen.whereX(), 17);
    EXPECT_EQ(ctx.screen.whereY(), 9);
    // The cursor was hidden before the pop-up opened, yet it is visible now: closing shows it
    // whatever its earlier state.
    EXPECT_TRUE(ctx.screen.cursorVisible());
    // Red background 4 and light green 10 give 0x4a, the colours from before the opening, not the
    // blue on green set inside the box.
    EXPECT_EQ(ctx.screen.textAttr(), 0x4a);
    EXPECT_EQ(ctx.screen.window().top, 5);
    EXPECT_EQ(ctx.screen.window().bottom, 25);
}

TEST_F(Popups, FiftyLineModeKeepsTheRowsBelowAPopup) {
    ToggleDisplayMode(ctx.screen, ctx.state.displayMode);
    // Row 40 exists only in 50-line mode and lies below the box, so the mark is lost if saving or
    // restoring stops at row 25.
    ctx.screen.poke(3, 40, 'q', 0x0e);
    OpenPopup(ctx.screen, 5, 5, 75, 24, 15, 2);
    ClosePopup(ctx.screen);
    EXPECT_EQ(ctx.screen.at(3, 40).ch, 'q');
    EXPECT_EQ(ctx.screen.window().bottom, 50);
}

TEST_F(Popups, CallbookCloseKeepsTheShortTerminalWindow) {
    ToggleDisplayMode(ctx.screen, ctx.state.displayMode);
    OpenPopup(ctx.screen, 5, 5, 40, 10, 15, 2);
    CloseCallbookPopup(ctx.screen);
    // Even in 50-line mode this close leaves the window ending at row 25, where ClosePopup brings
    // it back to 50.
    EXPECT_EQ(ctx.screen.window().bottom, 25);
}

TEST_F(Popups, SwitchingToFiftyLinesKeepsTextAndCursorAndBlanksTheNewRows) {
    ctx.screen.gotoXY(12, 7);
    const std::vector<Cell> before = topRows();
    ToggleDisplayMode(ctx.screen, ctx.state.displayMode);
    EXPECT_EQ(ctx.state.displayMode, DisplayMode::VGA);
    EXPECT_EQ(ctx.screen.rowsShown(), 50);
    EXPECT_EQ(topRows(), before);
    EXPECT_EQ(rowText(26), std::string(80, ' '));
    EXPECT_EQ(rowText(50), std::string(80, ' '));
    EXPECT_EQ(ctx.screen.window().top, 5);
    EXPECT_EQ(ctx.screen.window().bottom, 50);
    EXPECT_EQ(ctx.screen.whereX(), 12);
    EXPECT_EQ(ctx.screen.whereY(), 7);
}

TEST_F(Popups, SwitchingBackClearsTheTerminalWindowAndKeepsTheStatusArea) {
    ToggleDisplayMode(ctx.screen, ctx.state.displayMode);
    const std::string status = rowText(2);
    // Window row 30 is screen row 34, which 25-line mode does not have, so the switch has to move
    // the cursor: it ends at the window's top-left.
    ctx.screen.gotoXY(5, 30);
    ToggleDisplayMode(ctx.screen, ctx.state.displayMode);
    EXPECT_EQ(ctx.state.displayMode, DisplayMode::CGA);
    EXPECT_EQ(ctx.screen.rowsShown(), 25);
    EXPECT_EQ(rowText(2), status);
    for (int row = 5; row <= 25; ++row) EXPECT_EQ(rowText(row), std::string(80, ' ')) << row;
    EXPECT_EQ(cursorColumn(), 1);
    EXPECT_EQ(cursorRow(), 5);
}

namespace {
// Paints its mark over row 10 and hides the cursor.
class MarkOverlay : public ScreenOverlay {
public:
    // Rows count from zero in the buffer, so 9 * ScreenColumns is the first cell of row 10. Only
    // the buffer and picture passed in are written; the Screen itself is const here.
    void paintOver(const Screen&, Cell* cells, ScreenPicture& picture) const override {
        for (int column = 0; column < ScreenColumns; ++column)
            cells[9 * ScreenColumns + column] = Cell{'#', 0x1e};
        picture.cursorVisible = false;
    }
};
} // namespace

TEST_F(Popups, AnOverlayIsShownInPlaceOfTheCellsUntilAPopupOpens) {
    const MarkOverlay overlay;
    ctx.screen.forgetPresented();
    // The screen is given a pointer, so the overlay has to outlive its use there.
    ctx.screen.setOverlay(&overlay);
    ScreenPicture picture = ctx.screen.picture();
    // Index 9 * 80 + 4 is column 5 of row 10. The parentheses around Cell{...} keep the macro from
    // splitting its argument at the comma.
    EXPECT_EQ(picture.cells[9 * ScreenColumns + 4], (Cell{'#', 0x1e}));
    EXPECT_EQ(picture.cells[8 * ScreenColumns + 4], ctx.screen.at(5, 9));
    EXPECT_FALSE(picture.cursorVisible);
    EXPECT_EQ(picture.changedRows, ScreenPicture::AllRows);
    EXPECT_EQ(picture.scrollCount, 0u);
    EXPECT_NE(ctx.screen.at(5, 10).ch, '#') << "the cells stay as they are";

    OpenPopup(ctx.screen, 5, 5, 40, 8, 15, 2);
    EXPECT_EQ(ctx.screen.overlay(), nullptr);
    picture = ctx.screen.picture();
    // With no overlay set, the picture points straight at the screen's own cells instead of a
    // painted copy.
    EXPECT_EQ(picture.cells, ctx.screen.cells());
    EXPECT_EQ(picture.changedRows, ScreenPicture::AllRows) << "the console showed the overlay";
    ClosePopup(ctx.screen);
}

// As the text file viewer does: the terminal window cleared over a saved screen.
TEST_F(Popups, TheSavedScreenKeepsWhichRowsTheWindowWrapped) {
    RestoreTerminalWindow(ctx.screen);
    ctx.screen.clrScr();
    // Eighty characters fill row 5 and ten go on to row 6, so only row 5 is marked as continuing.
    ctx.screen.write(std::string(90, 'w'));
    ASSERT_TRUE(ctx.screen.rowContinues(5));
    // SaveScreen without a box is enough for ClosePopup to restore from.
    SaveScreen(ctx.screen);
    ctx.screen.clrScr();
    ASSERT_FALSE(ctx.screen.rowContinues(5));
    ClosePopup(ctx.screen);
    EXPECT_TRUE(ctx.screen.rowContinues(5));
    EXPECT_FALSE(ctx.screen.rowContinues(6));
}

} // namespace vektnc
