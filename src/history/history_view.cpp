// SPDX-License-Identifier: GPL-2.0-or-later
#include "history/history_view.h"

#include "history/history_search.h"
#include "platform/terminal/keys.h"

#include <algorithm>

namespace vektnc {

namespace {
// The notice row: light cyan on blue, counts in yellow, the typed text in white.
constexpr std::uint8_t NoticeAttr = 0x1b, CountAttr = 0x1e, TypedAttr = 0x1f;
constexpr std::string_view FindPrompt = " Find: ";
constexpr std::string_view Keys = "/=Find  n/N=Next  Esc=Live ";
// The prompt and its text fit the row, and a match can span at most two rows.
constexpr std::size_t TypedMax = ScreenColumns - FindPrompt.size() - 1;

// Foreground and background swapped.
std::uint8_t reversed(std::uint8_t attr) {
    // Only the three base bits of each colour change places; the bright and blink bits are
    // dropped. Light cyan on blue, 0x1b, becomes 0x31, blue on cyan.
    return static_cast<std::uint8_t>((attr & 0x07) << 4 | (attr >> 4 & 0x07));
}

// Writes `text` into the row from `column` (0-based) on, cut at its end; returns the column
// after it.
int put(Cell* row, int column, std::string_view text, std::uint8_t attr) {
    for (char c : text) {
        if (column >= ScreenColumns) break;
        row[column++] = Cell{static_cast<std::uint8_t>(c), attr};
    }
    return column;
}
} // namespace

// The screen holds a plain pointer to the open view, which must not outlast the view.
HistoryView::~HistoryView() {
    if (isOpen()) screen_.setOverlay(nullptr);
}

// Turns the index into a row number, which stays with the same text while rows scroll out: with
// 200 rows already dropped, index 80 is number 280. The text last searched for is kept, so n works
// at once after reopening.
void HistoryView::open(std::size_t topIndex) {
    const HistoryRows rows(screen_);
    top_ = rows.first() + topIndex;
    feedsAtOpen_ = screen_.terminalLineFeeds();
    prompting_ = false;
    match_.reset();
    message_.clear();
    screen_.setOverlay(this);
}

void HistoryView::close() {
    screen_.setOverlay(nullptr);
}

// A view whose top row has since been dropped shows the oldest rows instead. The subtraction
// cannot go below zero: count() includes the window's rows, one more than viewRows(), so the last
// index is history.size() + 1.
std::size_t HistoryView::topIndex(const HistoryRows& rows) const {
    const std::uint64_t first = rows.first();
    const std::size_t last = rows.count() - static_cast<std::size_t>(viewRows());
    return top_ < first ? 0 : static_cast<std::size_t>(std::min<std::uint64_t>(top_ - first, last));
}

// The index is signed so that a move above the oldest row arrives negative and is clamped to 0.
void HistoryView::moveTo(const HistoryRows& rows, std::int64_t index) {
    const std::int64_t last = static_cast<std::int64_t>(rows.count()) - viewRows();
    top_ = rows.first() + static_cast<std::uint64_t>(std::clamp<std::int64_t>(index, 0, last));
}

void HistoryView::moveBy(std::int64_t count) {
    const HistoryRows rows(screen_);
    moveTo(rows, static_cast<std::int64_t>(topIndex(rows)) + count);
}

bool HistoryView::takeExtendedKey(std::uint8_t scan) {
    if (!isOpen()) {
        // With no history kept, the keys are left to the main loop.
        if (screen_.history.limit() == 0) return false;
        const HistoryRows rows(screen_);
        if (scan == Scan::PgUp) {
            // The view starts on the newest page that scrolled out: with 100 rows kept and a
            // 20-row page it shows 80 to 99. With less than a page kept it starts at 0 and runs on
            // into the live rows.
            const std::size_t kept = screen_.history.size();
            const std::size_t page = static_cast<std::size_t>(viewRows());
            open(kept > page ? kept - page : 0);
            return true;
        }
        if (scan == Scan::F3) {
            open(rows.count() - static_cast<std::size_t>(viewRows()));
            // Set after open(), which clears it.
            prompting_ = true;
            typed_.clear();
            return true;
        }
        return false;
    }
    // An extended key ends the prompt; those the view has no use for close it.
    prompting_ = false;
    message_.clear();
    switch (scan) {
    case Scan::PgUp: moveBy(-viewRows()); break;
    case Scan::PgDn: moveBy(viewRows()); break;
    case Scan::Up: moveBy(-1); break;
    case Scan::Down: moveBy(1); break;
    case Scan::Home: moveTo(HistoryRows(screen_), 0); break;
    case Scan::End: close(); return true;
    case Scan::F3:
        prompting_ = true;
        typed_.clear();
        break;
    default: close(); return false;
    }
    screen_.overlayChanged();
    return true;
}

bool HistoryView::takeKey(std::uint8_t key) {
    if (!isOpen()) return false;
    // The prompt comes first, so that /, n and N can be typed into it.
    if (prompting_) return takePromptKey(key);
    message_.clear();
    switch (key) {
    case Key::Esc: close(); return true;
    case '/':
        prompting_ = true;
        typed_.clear();
        break;
    case 'n': search(true); break;
    case 'N': search(false); break;
    default: close(); return false;
    }
    screen_.overlayChanged();
    return true;
}

bool HistoryView::takePromptKey(std::uint8_t key) {
    switch (key) {
    case Key::Enter:
        prompting_ = false;
        if (!typed_.empty()) {
            wanted_ = typed_;
            // The old match has to go with the old text: paintOver takes the length of its
            // highlight from wanted_, and the new search is to start from the view's end.
            match_.reset();
            search(true);
        }
        break;
    // Leaves only the prompt; a second Esc closes the view.
    case Key::Esc: prompting_ = false; break;
    case Key::Backspace:
        if (!typed_.empty()) typed_.pop_back();
        break;
    default:
        if (key >= ' ' && typed_.size() < TypedMax) typed_.push_back(static_cast<char>(key));
        break;
    }
    screen_.overlayChanged();
    return true;
}

// From the match shown, or else from the view's last row (older) or first row (newer).
void HistoryView::search(bool older) {
    const HistoryRows rows(screen_);
    if (wanted_.empty()) {
        screen_.bell();
        return;
    }
    const std::size_t top = topIndex(rows);
    // The matched row may have been dropped from the history since; the search then starts from
    // the view, as if there were no match.
    const bool fromMatch = match_ && match_->row >= rows.first();
    // The match's index among the rows kept now: one of them, so it fits a 32-bit size_t too.
    const std::size_t matchIndex =
        fromMatch ? static_cast<std::size_t>(match_->row - rows.first()) : 0;
    std::optional<RowPosition> found;
    if (older) {
        // Nothing starts before column 0 of the row below the view, so the view's last row is the
        // first one searched.
        const RowPosition before =
            fromMatch ? RowPosition{matchIndex, match_->column} : RowPosition{top + viewRows(), 0};
        found = FindOlder(rows, wanted_, before);
    } else {
        const RowPosition after =
            fromMatch ? RowPosition{matchIndex, match_->column} : RowPosition{top, -1};
        found = FindNewer(rows, wanted_, after);
    }
    if (!found) {
        screen_.bell();
        // When no further match follows the one shown, only the bell sounds and the highlight
        // stays.
        if (!fromMatch) message_ = "Not found: " + wanted_;
        return;
    }
    // Kept as a row number, since an index shifts when old rows are dropped.
    match_ = Match{rows.first() + found->row, found->column};
    // A match out of sight comes to the middle of the view.
    if (found->row < top || found->row >= top + viewRows())
        moveTo(rows, static_cast<std::int64_t>(found->row) - viewRows() / 2);
}

std::string HistoryView::notice(const HistoryRows& rows) const {
    const std::size_t top = topIndex(rows);
    return " History: lines " + std::to_string(top + 1) + "-" + std::to_string(top + viewRows()) +
           " of " + std::to_string(rows.count());
}

// Changes the picture's cells alone and leaves the screen as it is, so received data can go on
// being written there.
void HistoryView::paintOver(const Screen& screen, Cell* cells, ScreenPicture& picture) const {
    const HistoryRows rows(screen);
    const std::size_t top = topIndex(rows);
    const int shown = viewRows();
    Cell* const first = cells + (TerminalWindowTop - 1) * ScreenColumns;
    for (int row = 0; row < shown; ++row)
        rows.draw(top + static_cast<std::size_t>(row), first + row * ScreenColumns);

    if (match_ && match_->row >= rows.first()) {
        const std::size_t matchRow = match_->row - rows.first();
        // A match may run on into the next row: with 80 columns, four characters from column 78
        // take cells 78 and 79, then 0 and 1 of the row below. Cells outside the view are skipped,
        // as the match may have been scrolled partly or wholly out of it.
        for (std::size_t n = 0; n < wanted_.size(); ++n) {
            const std::size_t at = static_cast<std::size_t>(match_->column) + n;
            const std::size_t row = matchRow + at / ScreenColumns;
            if (row < top || row >= top + static_cast<std::size_t>(shown)) continue;
            Cell& cell = first[(row - top) * ScreenColumns + at % ScreenColumns];
            cell.attr = reversed(cell.attr);
        }
    }

    Cell* const noticeRow = cells + (screen.rowsShown() - 1) * ScreenColumns;
    std::fill_n(noticeRow, ScreenColumns, Cell{' ', NoticeAttr});
    picture.cursorVisible = prompting_;
    if (prompting_) {
        const int column =
            put(noticeRow, put(noticeRow, 0, FindPrompt, NoticeAttr), typed_, TypedAttr);
        // The picture's columns count from 1. TypedMax leaves one column free, so the cursor stays
        // on the row even after the longest text.
        picture.cursorColumn = column + 1;
        picture.cursorRow = screen.rowsShown();
        return;
    }
    if (!message_.empty()) {
        put(noticeRow, 0, " " + message_, NoticeAttr);
        return;
    }
    int column = put(noticeRow, 0, notice(rows), NoticeAttr);
    const std::uint64_t arrived = screen.terminalLineFeeds() - feedsAtOpen_;
    if (arrived > 0) {
        column = put(noticeRow, column, "   " + std::to_string(arrived), CountAttr);
        column = put(noticeRow, column, arrived == 1 ? " new line below" : " new lines below",
                     NoticeAttr);
    }
    // The key hints stand at the right end and are left out unless two blank columns remain before
    // them: with 80 columns they start at 53, so the notice may fill 51.
    const int keysAt = ScreenColumns - static_cast<int>(Keys.size());
    if (column < keysAt - 1) put(noticeRow, keysAt, Keys, NoticeAttr);
}

} // namespace vektnc
