// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/terminal/terminal_console.h"

#include "platform/events/program_end.h"
#include "platform/filesystem/write_all.h"
#include "platform/terminal/decimal.h"
#include "platform/terminal/palette.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <sys/ioctl.h>
#include <vector>

namespace vektnc {

static_assert(sizeof(Cell) == 2, "a row of cells compares as bytes");

TerminalConsole::TerminalConsole(TerminalSession& session)
    : session_(session), caps_(session.caps()), fd_(session.outputFd()), resizeWatch_({SIGWINCH}),
      stopAndContinue_([this] { session_.stopping(); },
                       [this] {
                           if (session_.continued()) resized();
                       }),
      directColour_(TakesDirectColour(std::getenv("COLORTERM"))) {
    for (std::size_t attr = 0; attr < renditions_.size(); ++attr)
        renditions_[attr] = RenditionOf(static_cast<std::uint8_t>(attr), caps_.rendition);
    readSize();
    SignalEvents::SetResizeHandler([this] { resized(); });
}

TerminalConsole::~TerminalConsole() {
    SignalEvents::SetResizeHandler(nullptr);
}

void TerminalConsole::present(const ScreenPicture& picture) {
    const int rows = std::clamp(picture.rows, 1, StoredRows);
    if (rows != rows_) shownValid_ = noticeShown_ = false; // the notice names the rows
    rows_ = rows;
    changedRows_ = shownValid_ ? picture.changedRows : ScreenPicture::AllRows;
    for (int row = 0; row < rows; ++row) {
        if ((changedRows_ >> row & 1) == 0) continue;
        std::copy_n(picture.cells + row * ScreenColumns, ScreenColumns,
                    wanted_.begin() + row * ScreenColumns);
    }
    cursorColumn_ = std::clamp(picture.cursorColumn, 1, ScreenColumns);
    cursorRow_ = std::clamp(picture.cursorRow, 1, rows);
    cursorVisible_ = picture.cursorVisible;
    fade_ = picture.paletteFade;
    hasPicture_ = true;
    out_.clear();
    if (shownValid_ && !session_.handedBack() && fits()) {
        for (std::size_t i = 0; i < picture.scrollCount; ++i)
            if (canReplay(picture.scrolls[i])) replay(picture.scrolls[i]);
    }
    paint(picture.bells);
}

void TerminalConsole::keepAfterExit(const ScreenPicture& picture) {
    session_.keepAfterExit(picture);
}

void TerminalConsole::repaintAll() {
    shownValid_ = false;
}

void TerminalConsole::suspend() {
    session_.suspend();
}

void TerminalConsole::resume() {
    session_.resume();
    resized();
}

void TerminalConsole::resized() {
    readSize();
    shownValid_ = false;
    noticeShown_ = false;
    out_.clear();
    if (hasPicture_) paint(0);
}

void TerminalConsole::readSize() {
    winsize size{};
    if (ioctl(fd_, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
        terminalColumns_ = size.ws_col;
        terminalRows_ = size.ws_row;
    } else {
        terminalColumns_ = terminalRows_ = 0; // not a terminal: assume it holds the picture
    }
}

bool TerminalConsole::fits() const {
    return terminalColumns_ == 0 || (terminalColumns_ >= ScreenColumns && terminalRows_ >= rows_);
}

void TerminalConsole::moveTo(int column, int row) {
    if (column == atColumn_ && row == atRow_) return;
    out_ += "\x1b[";
    AppendDecimal(out_, row);
    out_ += ';';
    AppendDecimal(out_, column);
    out_ += 'H';
    atColumn_ = column;
    atRow_ = row;
}

// A short gap of unchanged cells costs less sent again than a cursor move over it.
void TerminalConsole::bridgeTo(int column, int row) {
    constexpr int LongestBridge = 4;
    if (row != atRow_ || atColumn_ < 1 || column <= atColumn_ || column - atColumn_ > LongestBridge)
        return;
    const std::size_t first = (row - 1) * ScreenColumns + (atColumn_ - 1);
    for (std::size_t i = first; i < first + (column - atColumn_); ++i) {
        const Cell cell = shown_[i];
        if (cell.ch < 0x20 || cell.ch > 0x7E || renditions_[cell.attr] != rendition_) return;
    }
    for (std::size_t i = first; i < first + (column - atColumn_); ++i)
        caps_.glyphs.append(out_, alternate_, shown_[i].ch);
    atColumn_ = column;
}

void TerminalConsole::setRendition(const Rendition& r) {
    if (rendition_ == r) return;
    AppendRendition(out_, rendition_, r);
    rendition_ = r;
}

// The terminal's scroll region spans whole rows, so only a step over the full width moves
// what it shows the way the cells moved; a step of the whole height is no more than a clear.
bool TerminalConsole::canReplay(const ScrollStep& step) const {
    const std::string& one = step.up ? caps_.scrollUp : caps_.scrollDown;
    const std::string& many = step.up ? caps_.scrollUpBy : caps_.scrollDownBy;
    return terminalRows_ > 0 && !caps_.scrollRegion.empty() && (!one.empty() || !many.empty()) &&
           step.left == 1 && step.right == ScreenColumns && step.top >= 1 &&
           step.top <= step.bottom && step.bottom <= rows_ && step.lines >= 1 &&
           step.lines <= step.bottom - step.top;
}

void TerminalConsole::replay(const ScrollStep& step) {
    const Rendition& fill = renditions_[step.fill];
    // Where the terminal erases in the current background, the new rows come out as the
    // step's blanks; elsewhere they are in the terminal's own colours, and painted afresh.
    if (caps_.backgroundErase) setRendition(fill);
    // The region stays set from one picture to the next while the same window scrolls.
    setRegion(step.top, step.bottom);
    const int edge = step.up ? step.bottom : step.top;
    moveTo(1, edge);
    const std::string& one = step.up ? caps_.scrollUp : caps_.scrollDown;
    const std::string& many = step.up ? caps_.scrollUpBy : caps_.scrollDownBy;
    if (!many.empty() && (step.lines > 1 || one.empty()))
        out_ += Expand(many, step.lines);
    else
        for (int i = 0; i < step.lines; ++i) out_ += one;
    // A line feed at the region's foot leaves the cursor there, in the first column.
    atColumn_ = 1;
    atRow_ = edge;

    // The same move on the copy of what the terminal shows.
    const int height = step.bottom - step.top + 1;
    const int kept = height - step.lines;
    auto row = [&](int r) { return shown_.begin() + (r - 1) * ScreenColumns; };
    if (step.up) {
        std::copy(row(step.top + step.lines), row(step.bottom + 1), row(step.top));
        std::copy(staleRow_.begin() + step.top + step.lines - 1, staleRow_.begin() + step.bottom,
                  staleRow_.begin() + step.top - 1);
    } else {
        std::copy_backward(row(step.top), row(step.top + kept), row(step.bottom + 1));
        std::copy_backward(staleRow_.begin() + step.top - 1,
                           staleRow_.begin() + step.top - 1 + kept,
                           staleRow_.begin() + step.bottom);
    }
    const int firstNew = step.up ? step.top + kept : step.top;
    for (int r = firstNew; r < firstNew + step.lines; ++r) {
        std::fill(row(r), row(r + 1), Cell{' ', step.fill});
        staleRow_[r - 1] = !caps_.backgroundErase;
    }
}

void TerminalConsole::setRegion(int top, int bottom) {
    if (regionTop_ == top && regionBottom_ == bottom) return;
    out_ += Expand(caps_.scrollRegion, top - 1, bottom - 1);
    regionTop_ = top;
    regionBottom_ = bottom;
    atColumn_ = atRow_ = 0; // setting the region moves the cursor
}

void TerminalConsole::paint(unsigned bells) {
    if (session_.handedBack()) {
        shownValid_ = false; // another program draws there now
        return;
    }
    if (!fits()) {
        if (!noticeShown_) paintNotice();
    } else {
        noticeShown_ = false;
        const bool whole = !shownValid_;
        // Another fade of the palette changes the colours of every cell.
        const bool refade = fade_ != fadeShown_;
        if (whole) {
            // The whole screen scrolls again (after a resize or a program run meanwhile the
            // region is not known).
            regionTop_ = regionBottom_ = 0;
            if (!caps_.scrollRegion.empty() && terminalRows_ > 0) setRegion(1, terminalRows_);
            out_ += "\x1b[0m\x1b[H\x1b[2J";
            out_ += caps_.lineDrawing.off;
            alternate_ = false;
            rendition_ = Rendition{};
            atColumn_ = atRow_ = 1;
            cursorOn_.reset();
        }
        // Nothing but a cell's colours changes the rendition while the cells are painted.
        int colouredAttr = -1;
        for (int row = 1; row <= rows_; ++row) {
            const bool paintRow = whole || refade || staleRow_[row - 1];
            staleRow_[row - 1] = false;
            const std::size_t first = static_cast<std::size_t>(row - 1) * ScreenColumns;
            // Most rows are as shown: unchanged in the picture, or one comparison of the row.
            // Of a changed row only the columns from its first to its last changed cell are
            // looked at.
            int firstColumn = 1, lastColumn = ScreenColumns;
            if (!paintRow) {
                if ((changedRows_ >> (row - 1) & 1) == 0) continue;
                const Cell* wanted = &wanted_[first];
                const Cell* shown = &shown_[first];
                if (std::memcmp(wanted, shown, ScreenColumns * sizeof(Cell)) == 0) continue;
                while (wanted[firstColumn - 1] == shown[firstColumn - 1]) ++firstColumn;
                while (wanted[lastColumn - 1] == shown[lastColumn - 1]) --lastColumn;
            }
            for (int column = firstColumn; column <= lastColumn; ++column) {
                const std::size_t i = first + (column - 1);
                const Cell cell = wanted_[i];
                if (!paintRow && shown_[i] == cell) continue;
                if (column != atColumn_ || row != atRow_) {
                    // The cells bridged over are in the colours of no fade.
                    if (fade_ == 0) bridgeTo(column, row);
                    moveTo(column, row);
                }
                if (cell.attr != colouredAttr) setCellColours(cell.attr);
                colouredAttr = cell.attr;
                caps_.glyphs.append(out_, alternate_, cell.ch);
                shown_[i] = cell;
                // Past the last column the terminal leaves its cursor where it was.
                atColumn_ = column < ScreenColumns ? column + 1 : 0;
            }
        }
        shownValid_ = true;
        fadeShown_ = fade_;
        if (cursorVisible_) moveTo(cursorColumn_, cursorRow_);
        if (cursorOn_ != cursorVisible_)
            out_ += cursorVisible_ ? caps_.cursorShown : caps_.cursorHidden;
        cursorOn_ = cursorVisible_;
    }
    out_.append(bells, '\a');
    writeOut();
}

void TerminalConsole::setCellColours(std::uint8_t attr) {
    if (fade_ > 0 && directColour_) {
        std::string faded;
        AppendFadedRendition(faded, attr, fade_);
        if (rendition_ || faded != fadedRendition_) out_ += faded;
        fadedRendition_ = std::move(faded);
        rendition_.reset();
        return;
    }
    setRendition(renditions_[fade_ > 0 ? FadedAttribute(attr, fade_) : attr]);
}

void TerminalConsole::paintNotice() {
    const std::string text =
        "VEKTNC needs a terminal of " + std::to_string(ScreenColumns) + " x " +
        std::to_string(rows_) + " characters; this one is " + std::to_string(terminalColumns_) +
        " x " + std::to_string(terminalRows_) + ". Please enlarge it" +
        (rows_ > 25 ? ", or press Alt-Z for 25 lines." : ".") + " Alt-X quits.";
    // Words wrapped to the width; a word longer than the width is cut.
    std::vector<std::string> lines;
    const std::size_t width = static_cast<std::size_t>(terminalColumns_);
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t end = text.find(' ', pos);
        std::string word =
            text.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        pos = end == std::string::npos ? text.size() : end + 1;
        word.resize(std::min(word.size(), width));
        if (!lines.empty() && lines.back().size() + 1 + word.size() <= width)
            lines.back() += ' ' + word;
        else
            lines.push_back(word);
    }
    if (lines.size() > static_cast<std::size_t>(terminalRows_)) lines.resize(terminalRows_);
    caps_.glyphs.leaveAlternate(out_, alternate_);
    out_ += "\x1b[0m" + caps_.cursorHidden + "\x1b[H\x1b[2J";
    const int top = 1 + (terminalRows_ - static_cast<int>(lines.size())) / 2;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        atColumn_ = atRow_ = 0;
        moveTo(1 + (terminalColumns_ - static_cast<int>(lines[i].size())) / 2,
               top + static_cast<int>(i));
        out_ += lines[i];
    }
    rendition_ = Rendition{};
    cursorOn_ = false;
    atColumn_ = atRow_ = 0;
    noticeShown_ = true;
    shownValid_ = false;
}

void TerminalConsole::writeOut() {
    if (const int error = WriteAll(fd_, out_)) FatalIoError(error, "the terminal");
}

} // namespace vektnc
