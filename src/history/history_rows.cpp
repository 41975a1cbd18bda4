// SPDX-License-Identifier: GPL-2.0-or-later
#include "history/history_rows.h"

#include <algorithm>

namespace vektnc {

// Reads rows from two places through one index: below history.size() from the stored history, from
// there on from the live screen's cells through screenRow. The three methods make the same split
// and do not check the index against count(), so it must be below that.
void HistoryRows::appendText(std::size_t index, std::string& text) const {
    const ScrollHistory& history = screen_.history;
    if (index < history.size()) {
        text += history.text(index);
        return;
    }
    const Cell* row = &screen_.at(1, screenRow(index));
    // Blanks are trimmed whatever their colour; a wholly blank row adds nothing.
    int length = ScreenColumns;
    while (length > 0 && row[length - 1].ch == ' ') --length;
    for (int column = 0; column < length; ++column)
        text.push_back(static_cast<char>(row[column].ch));
}

bool HistoryRows::continues(std::size_t index) const {
    const ScrollHistory& history = screen_.history;
    return index < history.size() ? history.continues(index)
                                  : screen_.rowContinues(screenRow(index));
}

void HistoryRows::draw(std::size_t index, Cell* cells) const {
    const ScrollHistory& history = screen_.history;
    if (index < history.size()) {
        history.draw(index, cells, ScreenColumns);
    } else {
        std::copy_n(&screen_.at(1, screenRow(index)), ScreenColumns, cells);
    }
}

} // namespace vektnc
