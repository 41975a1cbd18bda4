// SPDX-License-Identifier: GPL-2.0-or-later
// The scroll history and the search over it, as any sequence of rows kept, limits set, copies
// made and searches run. Oracles: the history holds the last rows kept, at most its limit, each
// drawn back cell for cell as it was kept, its text that of its cells without the trailing
// blanks, its wrap as kept; the rows kept since the start are counted; the memory stays within
// what the rows held need; a copy holds the same rows; a search older or newer finds the match
// nearest its starting point that a plain scan of the rows finds (letters without regard to
// case, a match in a wrapped row going on into the next one), or none when the scan finds none.
//
// Input, one operation after another: a byte chooses it and its first argument.
//   keep a row:   a byte for its width (any, clamped to the screen's) and its wrap, then one byte
//                 a run: its length, its character and its colour out of small sets
//   set a limit:  0 to 31 rows
//   copy:         the history copied and assigned back
//   search:       a byte for its text out of a small set, two for the row and column it starts
//                 from, older or newer
//
// Short runs: 3000

#include "fuzz_check.h"
#include "fuzz_terminal.h"
#include "history/history_rows.h"
#include "history/history_search.h"

#include <algorithm>
#include <deque>
#include <optional>

using namespace vektnc;

namespace {

struct Row {
    std::vector<Cell> cells;
    bool continues = false;
};

// A few characters, so that rows repeat and searches find: letters of both cases, a blank, a
// byte beyond ASCII, a NUL.
constexpr std::uint8_t Characters[] = {'a', 'A', 'b', 'B', ' ', ' ', 0x81, 0};
constexpr std::uint8_t Colours[] = {0x07, 0x0e, 0x1f, 0x87};
constexpr std::string_view Needles[] = {"a", "AB", "b a", "A  ", "  B", "ab\x81", "BA", ""};

class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool empty() const { return at_ >= size_; }
    std::uint8_t next() { return at_ < size_ ? data_[at_++] : 0; }

private:
    const std::uint8_t* data_;
    std::size_t size_, at_ = 0;
};

std::string textOf(const std::vector<Cell>& cells) {
    std::string text;
    for (const Cell& cell : cells) text.push_back(static_cast<char>(cell.ch));
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

char capital(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Every row the search sees: the history's, then the window's, as text and wrap.
struct SearchRow {
    std::string text;
    bool continues;
};

// Whether `needle` matches at (row, column) by a plain scan: past the row's text a wrapped row
// goes on with blanks to the screen's edge, then into the next row's text.
bool matchesAt(const std::vector<SearchRow>& rows, std::size_t row, int column,
               std::string_view needle) {
    for (std::size_t k = 0; k < needle.size(); ++k) {
        const std::size_t at = static_cast<std::size_t>(column) + k;
        const SearchRow& here = rows[row];
        char c;
        if (at < here.text.size()) {
            c = here.text[at];
        } else if (!here.continues || row + 1 >= rows.size()) {
            return false;
        } else if (at < static_cast<std::size_t>(ScreenColumns)) {
            c = ' ';
        } else if (at - ScreenColumns < rows[row + 1].text.size()) {
            c = rows[row + 1].text[at - ScreenColumns];
        } else {
            return false;
        }
        if (capital(c) != capital(needle[k])) return false;
    }
    return true;
}

std::string shown(const std::optional<RowPosition>& position) {
    return position ? std::to_string(position->row) + ":" + std::to_string(position->column)
                    : "none";
}

void checkRows(const ScrollHistory& history, const std::deque<Row>& model, const char* what) {
    FUZZ_CHECK(history.size() == model.size(), std::string(what) + ": the history holds " +
                                                   std::to_string(history.size()) + " rows, not " +
                                                   std::to_string(model.size()));
    std::vector<Cell> drawn(ScreenColumns + 8);
    for (std::size_t i = 0; i < model.size(); ++i) {
        const Row& row = model[i];
        FUZZ_CHECK(history.text(i) == textOf(row.cells),
                   std::string(what) + ": row " + std::to_string(i) + "'s text is otherwise",
                   fuzz::Escaped(history.text(i)) + " for " + fuzz::Escaped(textOf(row.cells)));
        FUZZ_CHECK(history.continues(i) == row.continues,
                   std::string(what) + ": row " + std::to_string(i) + "'s wrap is otherwise");
        std::fill(drawn.begin(), drawn.end(), Cell{'?', 0x55});
        history.draw(i, drawn.data(), ScreenColumns);
        for (int column = 0; column < ScreenColumns; ++column) {
            const std::size_t at = static_cast<std::size_t>(column);
            const Cell expected = at < row.cells.size() ? row.cells[at] : Cell{};
            FUZZ_CHECK(drawn[at] == expected, std::string(what) + ": row " + std::to_string(i) +
                                                  " is drawn otherwise at column " +
                                                  std::to_string(column));
        }
        FUZZ_CHECK(drawn[ScreenColumns] == (Cell{'?', 0x55}),
                   std::string(what) + ": a row is drawn past the width asked for");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzz::FuzzTerminal t; // its screen: the window's rows follow the history's
    Screen& screen = t.ctx.screen;
    screen.history = ScrollHistory();
    std::deque<Row> model;
    std::size_t limit = ScrollHistory::DefaultLimit;
    std::uint64_t kept = 0;
    Input input(data, size);
    while (!input.empty()) {
        const std::uint8_t op = input.next();
        switch (op % 4) {
        case 0: {
            const std::uint8_t shape = input.next();
            const int width = std::min<int>(shape & 0x7f, ScreenColumns + 4);
            const bool continues = (shape & 0x80) != 0;
            std::vector<Cell> cells;
            while (static_cast<int>(cells.size()) < width) {
                const std::uint8_t run = input.next();
                const Cell cell{Characters[run & 7], Colours[run >> 3 & 3]};
                cells.insert(cells.end(), 1 + (run >> 5) * 3, cell);
            }
            cells.resize(static_cast<std::size_t>(width));
            screen.history.keep(cells.data(), width, continues);
            cells.resize(std::min<std::size_t>(cells.size(), ScreenColumns));
            if (limit > 0) {
                model.push_back({cells, continues});
                if (model.size() > limit) model.pop_front();
                ++kept;
            }
            break;
        }
        case 1:
            limit = op >> 3;
            screen.history.setLimit(limit);
            while (model.size() > limit) model.pop_front();
            FUZZ_CHECK(screen.history.limit() == limit, "the limit set is not the limit");
            break;
        case 2: {
            const ScrollHistory copy(screen.history);
            checkRows(copy, model, "a copy");
            screen.history = copy;
            break;
        }
        case 3: {
            const std::string_view needle = Needles[op >> 2 & 7];
            const bool older = (op & 0x20) != 0;
            HistoryRows rows(screen);
            std::vector<SearchRow> all;
            for (const Row& row : model) all.push_back({textOf(row.cells), row.continues});
            for (int r = TerminalWindowTop; r <= screen.rowsShown(); ++r) {
                all.push_back(
                    {textOf(std::vector<Cell>(&screen.at(1, r), &screen.at(1, r) + ScreenColumns)),
                     screen.rowContinues(r)});
            }
            FUZZ_CHECK(rows.count() == all.size(), "the search sees another number of rows");
            const RowPosition from{input.next() % (all.size() + 2),
                                   static_cast<int>(input.next() % (ScreenColumns + 1)) -
                                       (older ? 0 : 1)};
            std::optional<RowPosition> expected;
            for (std::size_t r = 0; r < all.size() && !needle.empty(); ++r) {
                for (int column = 0; column < ScreenColumns; ++column) {
                    const bool wanted =
                        older ? (r < from.row || (r == from.row && column < from.column))
                              : (r > from.row || (r == from.row && column > from.column));
                    if (!wanted || !matchesAt(all, r, column, needle)) continue;
                    if (older || !expected) expected = RowPosition{r, column};
                }
            }
            const std::optional<RowPosition> found =
                older ? FindOlder(rows, needle, from) : FindNewer(rows, needle, from);
            FUZZ_CHECK(shown(found) == shown(expected),
                       std::string("a search ") + (older ? "older" : "newer") + " for " +
                           fuzz::Escaped(needle) + " from " + shown(from) + " finds " +
                           shown(found) + ", not " + shown(expected));
            break;
        }
        }
        FUZZ_CHECK(screen.history.kept() == kept, "the rows kept are counted otherwise");
        FUZZ_CHECK(screen.history.size() <= limit, "the history holds more than its limit");
    }
    checkRows(screen.history, model, "the history");
    // The blocks the rows need at their longest (a block holds at least 67 rows), one more being
    // filled, one spare.
    constexpr std::size_t BlockBytes = 16384, RowsABlock = 67;
    const std::size_t blocks = model.size() / RowsABlock + 3;
    FUZZ_CHECK(screen.history.memoryBytes() <= blocks * BlockBytes + model.size() * 8,
               "the history takes more memory than its rows need",
               std::to_string(screen.history.memoryBytes()) + " bytes for " +
                   std::to_string(model.size()) + " rows");
    return 0;
}
