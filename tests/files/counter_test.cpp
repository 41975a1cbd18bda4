// SPDX-License-Identifier: GPL-2.0-or-later
// The count of received lines on status row 2, and the print mark it shares columns with.

#include "files/print_log.h"
#include "files/recorders.h"
#include "platform/printer/printer.h"
#include "scoped_environment.h"
#include "screen/status_area.h"
#include "screen/windows.h"
#include "terminal_fixture.h"

namespace vektnc {

namespace {
// A character between « and ».
std::string marked(char middle) {
    return {'\xae', middle, '\xaf'};
}

class Counter : public TerminalFixture {
protected:
    void SetUp() override {
        DrawStatusArea(ctx.screen);
        RestoreTerminalWindow(ctx.screen);
        // Light green is colour 10, which the first test expects in the low four bits of the text
        // attribute after counting.
        ctx.config.ReceivedColour = PcColour::LightGreen;
    }
    void count(int lines) {
        for (int i = 0; i < lines; ++i) CountTransmission(ctx);
    }
    // Columns 75 to 80 of status row 2.
    std::string field() const { return rowText(2, 75, 80); }
};
} // namespace

TEST_F(Counter, CountsFromColumn76InYellowAndLeavesTheReceivedColour) {
    ToggleTransmissionCounter(ctx);
    EXPECT_TRUE(ctx.state.recorders.counterOn);
    EXPECT_EQ(field(), std::string(6, ' ')) << "nothing shows before the first line";
    // Row 3 is relative to the terminal window, which starts at screen row 5; hence screen row 7
    // below.
    ctx.screen.gotoXY(9, 3);
    count(12);
    EXPECT_EQ(field(), " 12   ");
    EXPECT_EQ(attrAt(76, 2), 14);
    EXPECT_EQ(ctx.screen.textAttr() & 0x0f, 10);
    EXPECT_EQ(cursorColumn(), 9);
    EXPECT_EQ(cursorRow(), 7);

    ToggleTransmissionCounter(ctx);
    EXPECT_FALSE(ctx.state.recorders.counterOn);
    EXPECT_EQ(ctx.state.recorders.transmissionCount, 0);
    EXPECT_EQ(field(), std::string(6, ' '));
    ToggleTransmissionCounter(ctx);
    count(1);
    EXPECT_EQ(field(), " 1    ") << "a new count starts from 1";
}

TEST_F(Counter, TheCountStopsAt32767AndAllFiveDigitsAreErased) {
    ToggleTransmissionCounter(ctx);
    // Five lines from here give 32766, 32767 and then three that change nothing: the count stays
    // at the largest signed 16-bit value instead of wrapping.
    ctx.state.recorders.transmissionCount = 32765;
    count(5);
    EXPECT_EQ(ctx.state.recorders.transmissionCount, 32767);
    EXPECT_EQ(field(), " 32767");
    ToggleTransmissionCounter(ctx);
    EXPECT_EQ(field(), std::string(6, ' '));
}

TEST_F(Counter, ThePrintMarkAndTheCountShareTheirColumns) {
    ScopedEnvironment environment;
    environment.set("VEKTNC_LPT1", "printer.out");
    OpenPrinter(ctx);
    ToggleTransmissionCounter(ctx);
    count(7);
    TogglePrintLog(ctx);
    EXPECT_EQ(field(), marked('P') + "   ") << "the mark written last, over the count";
    // 7 + 116 = 123, whose digits take columns 76 to 78 and leave the mark's first character in
    // column 75.
    count(116);
    // The literal is split because the digits 123 would otherwise be read as part of the hex
    // escape.
    EXPECT_EQ(field(), std::string("\xae"
                                   "123  "))
        << "the count written last, over the mark's last two characters";
    // Columns 75 to 77 go blank, so only the 3 in column 78 is left of 123.
    TogglePrintLog(ctx);
    EXPECT_EQ(field(), "   3  ") << "stopping the print log blanks the mark's three columns";
    TogglePrintLog(ctx);
    // The field holds the whole mark followed by that 3; erasing from column 76 takes all but the
    // mark's first character.
    ToggleTransmissionCounter(ctx);
    EXPECT_EQ(field(), "\xae     ") << "erasing the count leaves the mark's first character";
    // This fixture has no TearDown that closes the printer, so the test does it.
    PrinterOf(ctx).close();
}

} // namespace vektnc
