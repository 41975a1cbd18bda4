// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The text screen: 80 columns by 50 stored rows of CP437 cells, of which 25 or 50 are shown,
// and the one active text window through which all text output goes. Window positions are
// screen positions (column 1-80, row 1-50); the cursor is relative to the window's top-left
// corner (1, 1).

#include "platform/terminal/cell.h"
#include "screen/pc_colour.h"
#include "screen/scroll_history.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace vektnc {

// The terminal window spans the full width from this row down to the last row shown.
constexpr int TerminalWindowTop = 5;

struct TextWindow {
    int left = 1, top = 1, right = ScreenColumns, bottom = 25;
    int width() const { return right - left + 1; }
    int height() const { return bottom - top + 1; }
};

// The one save slot that pop-ups use: the first 25 rows, the cursor within the window that was
// active and the text attribute. Pop-ups do not nest.
struct SavedScreen {
    std::array<Cell, ScreenColumns * 25> cells{};
    bool held = false;
    int cursorX = 1, cursorY = 1;
    std::uint8_t attr = 0x07;
    std::uint64_t wrappedRows = 0;
};

class Screen;

// A picture shown in place of the screen's cells, the cells themselves untouched (the
// history's view over the terminal window).
class ScreenOverlay {
public:
    // Paints over `cells`, a copy of the screen's cells as shown, and may place the cursor of
    // `picture`.
    virtual void paintOver(const Screen& screen, Cell* cells, ScreenPicture& picture) const = 0;

protected:
    ~ScreenOverlay() = default;
};

class Screen {
public:
    Screen();

    // Cells by screen position. A cell or the cells taken for writing may change any row.
    Cell& at(int column, int row) {
        changedRows_ = ScreenPicture::AllRows;
        return cells_[index(column, row)];
    }
    const Cell& at(int column, int row) const { return cells_[index(column, row)]; }
    // Writes a cell straight into the screen, independent of any window.
    void poke(int column, int row, std::uint8_t ch, std::uint8_t attr);
    const Cell* cells() const { return cells_.data(); }
    Cell* cells() {
        changedRows_ = ScreenPicture::AllRows;
        return cells_.data();
    }

    int rowsShown() const { return rowsShown_; }
    void setRowsShown(int rows);

    // The active window; making one active puts the cursor at its top-left corner.
    void setWindow(int left, int top, int right, int bottom);
    const TextWindow& window() const { return window_; }

    // The cursor within the active window; a position outside it is refused.
    void gotoXY(int x, int y);
    int whereX() const { return cursorX_; }
    int whereY() const { return cursorY_; }

    std::uint8_t textAttr() const { return attr_; }
    void setTextAttr(std::uint8_t attr) { attr_ = attr; }
    // The foreground colour clears blink; a background takes colours 0-7.
    void textColor(PcColour foreground);
    void textBackground(PcColour background);

    // Writes at the cursor with the window's handling of control characters: 7 beeps, 8 moves
    // left unless in the first column, 10 moves down (scrolling at the bottom), 13 goes to the
    // first column; every other byte is drawn and the cursor advances, wrapping at the right edge
    // and scrolling below the last row.
    void write(std::uint8_t ch);
    void write(std::string_view text);
    // Writes text that holds none of the codes write() acts on (7, 8, 10, 13), as write() does.
    void writeDrawn(std::string_view text);
    // Writes the text, then ends the line: the cursor goes to the first column of the next row.
    void writeLn(std::string_view text = {});
    // Writes the character at the cursor in the current attribute without moving the cursor.
    void writeNoMove(std::uint8_t ch);

    void clrScr();
    void clrEol();
    void insLine();
    void delLine();

    // The palette's fade in steps of one intensity (0 the standard colours, 63 all black); the
    // cells are not touched. A text mode set brings the standard colours back.
    int paletteFade() const { return paletteFade_; }
    void setPaletteFade(int steps);

    bool cursorVisible() const { return cursorVisible_; }
    void setCursorVisible(bool visible) { cursorVisible_ = visible; }

    // A short beep, as a written 7 gives.
    void bell() {
        ++bells_;
        ++changes_;
    }
    // Short beeps written since the console last took them.
    unsigned takeBells();
    // Grows with every change, so a presenter can tell whether there is anything to paint.
    std::uint64_t changes() const { return changes_; }

    // The picture to paint, with the scroll steps made and the rows changed since the last
    // forgetPresented(); with an overlay, the overlay's picture, every row to be compared.
    ScreenPicture picture() const;
    // The console has been given the picture.
    void forgetPresented() {
        scrollCount_ = 0;
        changedRows_ = 0;
    }

    // Shows `overlay` in place of the cells until it is taken away again (nullptr); the
    // console then compares every row, since it showed another picture.
    void setOverlay(const ScreenOverlay* overlay);
    const ScreenOverlay* overlay() const { return overlay_; }
    // The overlay's own picture changed: the next present paints it.
    void overlayChanged() { ++changes_; }

    // Whether the terminal window wrapped the text of screen row `row` onto the next row; the
    // bits of the rows (bit r - 1 for row r) as the save slot keeps them.
    bool rowContinues(int row) const { return (wrappedRows_ >> (row - 1) & 1) != 0; }
    std::uint64_t wrappedRows() const { return wrappedRows_; }
    void setWrappedRows(std::uint64_t rows) { wrappedRows_ = rows; }

    // Line feeds in the terminal window since the start, whether they scrolled or not: the
    // rows of text that came in.
    std::uint64_t terminalLineFeeds() const { return terminalLineFeeds_; }

    // The rows of the terminal window down to the last that holds text go into the history,
    // as if they had scrolled out (before the window is cleared).
    void keepTerminalRows();

    SavedScreen saveSlot;
    // The rows that scrolled out of the top of the terminal window.
    ScrollHistory history;

private:
    static int index(int column, int row) { return (row - 1) * ScreenColumns + (column - 1); }
    // The codes that write() acts on rather than draws.
    static bool isControl(std::uint8_t ch) { return ch == 7 || ch == 8 || ch == 10 || ch == 13; }
    // The length of the text's first run of codes that are drawn.
    static std::size_t drawnRun(std::string_view text);
    void lineFeed();
    // Moves the window's part of rows top..bottom one row up (the top row's cells go) or down
    // (the bottom row's go), and blanks the row left free.
    void shiftRows(int top, int bottom, bool up);
    void fillRow(int row, int fromColumn, int toColumn);
    // Notes a scroll of the window's columns, rows top..bottom, by one line.
    void noteScroll(int top, int bottom, bool up);
    void noteChangedRows(int top, int bottom) {
        changedRows_ |= (ScreenPicture::AllRows >> (64 - (bottom - top + 1))) << (top - 1);
    }
    bool inTerminalWindow() const {
        return window_.left == 1 && window_.right == ScreenColumns &&
               window_.top == TerminalWindowTop;
    }
    void keepRow(int row) {
        history.keep(&cells_[index(1, row)], ScreenColumns, rowContinues(row));
    }
    void setRowWrapped(int row, bool wrapped) {
        const std::uint64_t bit = std::uint64_t{1} << (row - 1);
        wrappedRows_ = wrapped ? wrappedRows_ | bit : wrappedRows_ & ~bit;
    }

    std::array<Cell, ScreenColumns * StoredRows> cells_{};
    int rowsShown_ = 25;
    TextWindow window_{};
    int cursorX_ = 1, cursorY_ = 1;
    std::uint8_t attr_ = 0x07;
    bool cursorVisible_ = true;
    int paletteFade_ = 0;
    unsigned bells_ = 0;
    std::uint64_t changes_ = 0;
    // More steps than this between two pictures are not noted: the cells tell the rest.
    std::array<ScrollStep, 32> scrolls_{};
    std::size_t scrollCount_ = 0;
    std::uint64_t changedRows_ = ScreenPicture::AllRows;
    std::uint64_t wrappedRows_ = 0;
    std::uint64_t terminalLineFeeds_ = 0;
    const ScreenOverlay* overlay_ = nullptr;
    // The overlay's picture.
    mutable std::array<Cell, ScreenColumns * StoredRows> overlayCells_;
};

} // namespace vektnc
