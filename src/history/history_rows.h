// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The rows the history's view moves over: the rows that scrolled out of the terminal window,
// oldest first, then the window's own rows as they stand.

#include "screen/screen.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace vektnc {

class HistoryRows {
public:
    explicit HistoryRows(const Screen& screen) : screen_(screen) {}

    std::size_t count() const { return screen_.history.size() + liveRows(); }
    // The number of row 0 among all rows ever kept; the window's first row is number
    // history.kept(), and a row keeps its number when it scrolls out.
    std::uint64_t first() const { return screen_.history.kept() - screen_.history.size(); }

    // Row `index`'s text without trailing blanks, appended to `text`.
    void appendText(std::size_t index, std::string& text) const;
    // Whether the window wrapped the row's text onto the next row.
    bool continues(std::size_t index) const;
    // The row's ScreenColumns cells.
    void draw(std::size_t index, Cell* cells) const;

private:
    std::size_t liveRows() const {
        return static_cast<std::size_t>(screen_.rowsShown() - TerminalWindowTop + 1);
    }
    // The screen row of a row past the history.
    int screenRow(std::size_t index) const {
        return TerminalWindowTop + static_cast<int>(index - screen_.history.size());
    }

    const Screen& screen_;
};

} // namespace vektnc
