// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A terminal with its port open and the terminal window in place, for the TNC command keys.

#include "dos_lines.h"
#include "terminal_fixture.h"

#include <string>
#include <vector>

namespace vektnc {

class TncFixture : public TerminalFixture {
protected:
    void SetUp() override { openTerminalWindow(); }
    // The terminal window is back and the cursor where the pop-up found it.
    void expectPopupClosed(int column, int row) const {
        EXPECT_EQ(ctx.screen.window().top, 5);
        EXPECT_EQ(ctx.screen.window().left, 1);
        EXPECT_EQ(cursorColumn(), column);
        EXPECT_EQ(cursorRow(), row);
    }
    // The last picture painted, row by row.
    std::string paintedRow(int row) const { return console.rowOf(console.history.size() - 1, row); }
    std::uint8_t paintedAttr(int column, int row) const {
        return console.history.back()
            .at(static_cast<std::size_t>((row - 1) * ScreenColumns + column - 1))
            .attr;
    }
};

} // namespace vektnc
