// SPDX-License-Identifier: GPL-2.0-or-later
#include "screen/screen.h"

#include <algorithm>

namespace vektnc {

// Keeps a grid of character cells and turns text output into changes to it, placed by the active
// window and the cursor in it. Beside the cells it records which rows changed, which scroll steps
// were made and a growing change count; picture() hands out the rows and steps, which build up
// until forgetPresented() clears them. A line feed at the bottom of the terminal window passes the
// top row to the history before the shift overwrites it.
Screen::Screen() {
    cells_.fill(Cell{});
}

void Screen::poke(int column, int row, std::uint8_t ch, std::uint8_t attr) {
    // Positions off the stored screen are dropped and count as no change, so a box may run over
    // the edge.
    if (column < 1 || column > ScreenColumns || row < 1 || row > StoredRows) return;
    cells_[index(column, row)] = Cell{ch, attr};
    noteChangedRows(row, row);
    ++changes_;
}

void Screen::setRowsShown(int rows) {
    rowsShown_ = rows;
    changedRows_ = ScreenPicture::AllRows;
    ++changes_;
}

void Screen::setWindow(int left, int top, int right, int bottom) {
    window_ = TextWindow{left, top, right, bottom};
    cursorX_ = 1;
    cursorY_ = 1;
    ++changes_;
}

void Screen::gotoXY(int x, int y) {
    if (x < 1 || y < 1 || x > window_.width() || y > window_.height()) return;
    cursorX_ = x;
    cursorY_ = y;
    ++changes_;
}

void Screen::textColor(PcColour foreground) {
    // 0x70 keeps the background bits and drops bit 7, the blink: yellow on attribute 0x9f gives
    // 0x1e.
    attr_ = static_cast<std::uint8_t>((attr_ & 0x70) | (ColourNumber(foreground) & 0x0f));
}

void Screen::textBackground(PcColour background) {
    attr_ = static_cast<std::uint8_t>((attr_ & 0x8f) | ((ColourNumber(background) & 0x07) << 4));
}

void Screen::fillRow(int row, int fromColumn, int toColumn) {
    Cell* first = &cells_[index(fromColumn, row)];
    std::fill(first, first + (toColumn - fromColumn + 1), Cell{' ', attr_});
    noteChangedRows(row, row);
    // The row's last column has been blanked, so its text no longer runs on; a fill that stops
    // short of column 80 leaves the mark.
    if (toColumn == ScreenColumns) setRowWrapped(row, false);
}

void Screen::noteScroll(int top, int bottom, bool up) {
    const ScrollStep step{window_.left, top, window_.right, bottom, 1, up, attr_};
    if (scrollCount_ > 0) {
        ScrollStep& last = scrolls_[scrollCount_ - 1];
        ScrollStep same = step;
        // Taking over the earlier step's line count makes the comparison turn on area, direction
        // and attribute alone: three scrolls in a row become one step of three lines.
        same.lines = last.lines;
        if (last == same) {
            ++last.lines;
            return;
        }
    }
    if (scrollCount_ < scrolls_.size()) scrolls_[scrollCount_++] = step;
}

void Screen::shiftRows(int top, int bottom, bool up) {
    noteScroll(top, bottom, up);
    noteChangedRows(top, bottom);
    const int width = window_.width();
    if (width == ScreenColumns) {
        // Whole rows move, and whether each wrapped onto the next moves with it.
        const std::uint64_t rows = (ScreenPicture::AllRows >> (64 - (bottom - top + 1)))
                                   << (top - 1);
        const std::uint64_t moved = up ? (wrappedRows_ & rows) >> 1 : (wrappedRows_ & rows) << 1;
        // The second mask stops a mark from leaving the area: scrolling rows 5-25 up moves row 5's
        // bit 4 to bit 3, which is row 4's, so it is dropped and row 4 keeps its own.
        wrappedRows_ = (wrappedRows_ & ~rows) | (moved & rows);
        // Over the full width the rows are one run of cells, moved at once.
        Cell* const first = &cells_[index(1, top)];
        Cell* const last = &cells_[index(1, bottom)];
        // Source and target overlap, so the direction of the copy matters: moving up starts at the
        // top and moving down at the bottom, or cells would be overwritten before they are read.
        if (up)
            std::copy(first + ScreenColumns, last + ScreenColumns, first);
        else
            std::copy_backward(first, last, last + ScreenColumns);
    } else if (up) {
        for (int row = top; row < bottom; ++row)
            std::copy_n(&cells_[index(window_.left, row + 1)], width,
                        &cells_[index(window_.left, row)]);
    } else {
        for (int row = bottom; row > top; --row)
            std::copy_n(&cells_[index(window_.left, row - 1)], width,
                        &cells_[index(window_.left, row)]);
    }
    fillRow(up ? bottom : top, window_.left, window_.right);
}

void Screen::lineFeed() {
    const bool terminal = inTerminalWindow();
    if (terminal) ++terminalLineFeeds_;
    if (cursorY_ < window_.height()) {
        ++cursorY_;
    } else {
        // The terminal window's top row scrolls out into the history.
        if (terminal) keepRow(window_.top);
        shiftRows(window_.top, window_.bottom, true);
    }
}

void Screen::write(std::uint8_t ch) {
    ++changes_;
    switch (ch) {
    case 7: bell(); return;
    case 8:
        if (cursorX_ > 1) --cursorX_;
        return;
    case 10: lineFeed(); return;
    case 13: cursorX_ = 1; return;
    default: break;
    }
    const int row = window_.top + cursorY_ - 1;
    cells_[index(window_.left + cursorX_ - 1, row)] = Cell{ch, attr_};
    noteChangedRows(row, row);
    if (++cursorX_ > window_.width()) {
        cursorX_ = 1;
        // Marked before the line feed: if that scrolls, shiftRows() moves the mark up together
        // with the cells, from row 25 to row 24 for instance.
        if (inTerminalWindow()) setRowWrapped(row, true);
        lineFeed();
    }
}

void Screen::write(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t plain = drawnRun(text.substr(at));
        writeDrawn(text.substr(at, plain));
        at += plain;
        // The run stopped at a control code, which goes through the one-byte write(). Text that
        // starts with one gives an empty run and still moves on by a byte.
        if (at < text.size()) write(static_cast<std::uint8_t>(text[at++]));
    }
}

std::size_t Screen::drawnRun(std::string_view text) {
    std::size_t length = 0;
    while (length < text.size() && !isControl(static_cast<std::uint8_t>(text[length]))) ++length;
    return length;
}

void Screen::writeDrawn(std::string_view text) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    std::size_t count = text.size();
    changes_ += count;
    while (count > 0) {
        const int row = window_.top + cursorY_ - 1;
        const std::size_t room = static_cast<std::size_t>(window_.width() - cursorX_ + 1);
        // Columns left in the row, the cursor's own included: in a window 80 wide with the cursor
        // at 78, 3 bytes fit and the rest go on after the wrap.
        const std::size_t n = std::min(count, room);
        Cell* cell = &cells_[index(window_.left + cursorX_ - 1, row)];
        for (std::size_t i = 0; i < n; ++i) cell[i] = Cell{bytes[i], attr_};
        noteChangedRows(row, row);
        bytes += n;
        count -= n;
        cursorX_ += static_cast<int>(n);
        if (cursorX_ > window_.width()) {
            cursorX_ = 1;
            if (inTerminalWindow()) setRowWrapped(row, true);
            lineFeed();
        }
    }
}

void Screen::writeLn(std::string_view text) {
    write(text);
    write(13);
    write(10);
}

// Can fill the window's bottom-right corner, where write() would wrap and scroll.
void Screen::writeNoMove(std::uint8_t ch) {
    const int row = window_.top + cursorY_ - 1;
    cells_[index(window_.left + cursorX_ - 1, row)] = Cell{ch, attr_};
    noteChangedRows(row, row);
    ++changes_;
}

void Screen::clrScr() {
    for (int row = window_.top; row <= window_.bottom; ++row) {
        fillRow(row, window_.left, window_.right);
    }
    cursorX_ = 1;
    cursorY_ = 1;
    ++changes_;
}

void Screen::clrEol() {
    fillRow(window_.top + cursorY_ - 1, window_.left + cursorX_ - 1, window_.right);
    ++changes_;
}

void Screen::insLine() {
    // Rows above the cursor stay; the window's bottom row is lost and does not go into the
    // history, even in the terminal window.
    shiftRows(window_.top + cursorY_ - 1, window_.bottom, false);
    ++changes_;
}

void Screen::delLine() {
    shiftRows(window_.top + cursorY_ - 1, window_.bottom, true);
    ++changes_;
}

void Screen::keepTerminalRows() {
    int last = rowsShown_;
    const auto blank = [this](int row) {
        const Cell* first = &cells_[index(1, row)];
        return std::all_of(first, first + ScreenColumns, [](Cell c) { return c.ch == ' '; });
    };
    while (last >= TerminalWindowTop && blank(last)) --last;
    // Blank rows between text are kept too; with the whole window blank, `last` has dropped to 4
    // and nothing is kept.
    for (int row = TerminalWindowTop; row <= last; ++row) keepRow(row);
}

void Screen::setOverlay(const ScreenOverlay* overlay) {
    if (overlay == overlay_) return;
    overlay_ = overlay;
    changedRows_ = ScreenPicture::AllRows;
    // The noted steps describe moves of the picture shown until now and would not hold for the new
    // one.
    scrollCount_ = 0;
    ++changes_;
}

unsigned Screen::takeBells() {
    const unsigned bells = bells_;
    bells_ = 0;
    return bells;
}

void Screen::setPaletteFade(int steps) {
    paletteFade_ = std::clamp(steps, 0, 63);
    ++changes_;
}

ScreenPicture Screen::picture() const {
    if (overlay_ != nullptr) {
        // No scroll steps go along with this copy: they tell how the cells beneath moved, not the
        // overlay's picture.
        Cell* const cells = overlayCells_.data();
        std::copy_n(cells_.data(), ScreenColumns * rowsShown_, cells);
        ScreenPicture picture{cells,
                              rowsShown_,
                              window_.left + cursorX_ - 1,
                              window_.top + cursorY_ - 1,
                              cursorVisible_,
                              bells_,
                              nullptr,
                              0,
                              paletteFade_,
                              ScreenPicture::AllRows};
        overlay_->paintOver(*this, cells, picture);
        return picture;
    }
    return ScreenPicture{cells_.data(),
                         rowsShown_,
                         window_.left + cursorX_ - 1,
                         window_.top + cursorY_ - 1,
                         cursorVisible_,
                         bells_,
                         scrolls_.data(),
                         scrollCount_,
                         paletteFade_,
                         changedRows_};
}

} // namespace vektnc
