// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The history's view: the rows that scrolled out of the terminal window, shown over the
// window's rows in the picture while the cells go on as the live screen. PgUp opens it a page
// up, F3 with a search prompt; in it PgUp/PgDn move a page, Up/Down a row, Home to the oldest
// row, End or Esc back to the live window; "/" asks for a text on the view's notice row (its
// last row), "n" finds the next older match, "N" the next newer. Received data goes on as
// usual meanwhile; the view stays where it was put, and its notice row counts the rows that
// came in. A pop-up gives the live screen back (SaveScreen takes the overlay away).

#include "history/history_rows.h"
#include "screen/screen.h"

#include <cstdint>
#include <optional>
#include <string>

namespace vektnc {

class HistoryView : public ScreenOverlay {
public:
    explicit HistoryView(Screen& screen) : screen_(screen) {}
    ~HistoryView();
    HistoryView(const HistoryView&) = delete;
    HistoryView& operator=(const HistoryView&) = delete;

    bool isOpen() const { return screen_.overlay() == this; }

    // A key of the main loop (an extended key by its scan code); true when the view took it.
    // While the view is open, a key it has no use for closes it first and is left to the main
    // loop, which then acts on the live window.
    bool takeExtendedKey(std::uint8_t scan);
    bool takeKey(std::uint8_t key);

    void paintOver(const Screen& screen, Cell* cells, ScreenPicture& picture) const override;

private:
    // A match by the number of its row among all rows ever kept.
    struct Match {
        std::uint64_t row;
        int column;
    };

    void open(std::size_t topIndex);
    void close();
    // The view's rows, the terminal window's less its last row, which is the notice row.
    int viewRows() const { return screen_.rowsShown() - TerminalWindowTop; }
    // The index of the view's first row: where it was put, within the rows there are.
    std::size_t topIndex(const HistoryRows& rows) const;
    void moveTo(const HistoryRows& rows, std::int64_t index);
    void moveBy(std::int64_t rows);
    bool takePromptKey(std::uint8_t key);
    void search(bool older);
    std::string notice(const HistoryRows& rows) const;

    Screen& screen_;
    std::uint64_t top_ = 0;         // the number of the view's first row
    std::uint64_t feedsAtOpen_ = 0; // the terminal window's line feeds when the view opened
    bool prompting_ = false;
    std::string typed_;  // the search prompt's text
    std::string wanted_; // the text searched for
    std::optional<Match> match_;
    std::string message_; // shown on the notice row until the next key
};

} // namespace vektnc
