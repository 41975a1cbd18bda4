/*
 * Keeps the wanted picture beside the cells last sent and writes out the difference. present()
 * stores a picture and calls paint(), which collects the output in out_ and sends it through
 * writeOut(). shownValid_ says whether shown_ can still be believed; wherever it is cleared, the
 * next picture that fits is painted whole on a cleared screen. A resize and a return from another
 * program both go through resized(), which paints the stored picture again. The tracked position,
 * rendition and cursor state must change together with what is put in out_.
 */
#include "platform/terminal_console.h"

#include "platform/cp437.h"
#include "platform/palette.h"
#include "platform/program_end.h"
#include "platform/write_all.h"

#include <algorithm>
#include <cstdlib>
#include <sys/ioctl.h>
#include <vector>

namespace vektnc {

TerminalConsole::TerminalConsole(TerminalSession& session, ColourStyle style)
    : session_(session), fd_(session.outputFd()), style_(style), resizeWatch_({SIGWINCH}),
      directColour_(takesDirectColour(std::getenv("COLORTERM"))) {
    readSize();
    SignalEvents::setResizeHandler([this] { resized(); });
}

TerminalConsole::~TerminalConsole() {
    // The handler holds this object's pointer, so it must not outlive the object.
    SignalEvents::setResizeHandler(nullptr);
}

void TerminalConsole::present(const ScreenPicture& picture) {
    const int rows = std::clamp(picture.rows, 1, StoredRows);
    // With fewer rows than before, the old lower rows would stay on the terminal; a whole paint
    // clears them.
    if (rows != rows_) shownValid_ = false;
    rows_ = rows;
    std::copy_n(picture.cells, rows * ScreenColumns, wanted_.begin());
    cursorColumn_ = std::clamp(picture.cursorColumn, 1, ScreenColumns);
    cursorRow_ = std::clamp(picture.cursorRow, 1, rows);
    cursorVisible_ = picture.cursorVisible;
    fade_ = picture.paletteFade;
    hasPicture_ = true;
    paint(picture.bells);
}

void TerminalConsole::keepAfterExit(const ScreenPicture& picture) {
    session_.keepAfterExit(picture, style_);
}

void TerminalConsole::suspend() {
    session_.suspend();
}

void TerminalConsole::resume() {
    session_.resume();
    // The window may have changed size and its contents are no longer ours, so this is handled
    // like a resize.
    resized();
}

void TerminalConsole::resized() {
    readSize();
    shownValid_ = false;
    // The notice quotes the terminal's size, so it has to be written again for the new one.
    noticeShown_ = false;
    // No bells here: those of the stored picture rang when it was presented.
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
    // A column count of 0 stands for an unknown size and counts as large enough, so the notice is
    // reached only with real dimensions.
    return terminalColumns_ == 0 || (terminalColumns_ >= ScreenColumns && terminalRows_ >= rows_);
}

void TerminalConsole::moveTo(int column, int row) {
    if (column == atColumn_ && row == atRow_) return;
    out_ += "\x1b[" + std::to_string(row) + ';' + std::to_string(column) + 'H';
    atColumn_ = column;
    atRow_ = row;
}

void TerminalConsole::paint(unsigned bells) {
    if (session_.handedBack()) {
        shownValid_ = false; // another program draws there now
        return;
    }
    out_.clear();
    if (!fits()) {
        if (!noticeShown_) paintNotice();
    } else {
        noticeShown_ = false;
        const bool whole = !shownValid_;
        // Another fade of the palette changes the colours of every cell.
        const bool refade = fade_ != fadeShown_;
        if (whole) {
            out_ += "\x1b[0m\x1b[H\x1b[2J";
            rendition_ = Rendition{};
            atColumn_ = atRow_ = 1;
            // Forgetting the cursor state makes the comparison below differ, so the show or hide
            // sequence is sent again.
            cursorOn_.reset();
        }
        for (int row = 1; row <= rows_; ++row) {
            for (int column = 1; column <= ScreenColumns; ++column) {
                const std::size_t i = (row - 1) * ScreenColumns + (column - 1);
                const Cell cell = wanted_[i];
                if (!whole && !refade && shown_[i] == cell) continue;
                moveTo(column, row);
                setRendition(cell.attr);
                Cp437::appendUtf8(out_, Cp437::ToUnicode(cell.ch));
                shown_[i] = cell;
                // Past the last column the terminal leaves its cursor where it was.
                atColumn_ = column < ScreenColumns ? column + 1 : 0;
            }
        }
        shownValid_ = true;
        fadeShown_ = fade_;
        if (cursorVisible_) moveTo(cursorColumn_, cursorRow_);
        if (cursorOn_ != cursorVisible_) out_ += cursorVisible_ ? "\x1b[?25h" : "\x1b[?25l";
        cursorOn_ = cursorVisible_;
    }
    out_.append(bells, '\a');
    writeOut();
}

void TerminalConsole::setRendition(std::uint8_t attr) {
    // A 24-bit colour has no Rendition to compare with, so its text is kept instead. An empty
    // rendition_ means that fadedRendition_ is what the terminal has now; a set one means ordinary
    // colours are active and the faded ones must be sent.
    if (fade_ > 0 && directColour_) {
        std::string faded;
        appendFadedRendition(faded, attr, fade_);
        if (rendition_ || faded != fadedRendition_) out_ += faded;
        fadedRendition_ = std::move(faded);
        rendition_.reset();
        return;
    }
    // Without 24-bit colour the fade is approximated by another attribute. After a faded cell
    // rendition_ is empty, which tells appendRendition() that the current state is unknown.
    const Rendition r = renditionOf(fade_ > 0 ? fadedAttribute(attr, fade_) : attr, style_);
    appendRendition(out_, rendition_, r);
    rendition_ = r;
}

void TerminalConsole::paintNotice() {
    const std::string text = "VEKTNC needs a terminal of " + std::to_string(ScreenColumns) + " x " +
                             std::to_string(rows_) + " characters; this one is " +
                             std::to_string(terminalColumns_) + " x " +
                             std::to_string(terminalRows_) + ". Please enlarge it.";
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
    out_ += "\x1b[0m\x1b[?25l\x1b[H\x1b[2J";
    // Three lines on a terminal of 10 rows start at row 1 + 7 / 2 = 4.
    const int top = 1 + (terminalRows_ - static_cast<int>(lines.size())) / 2;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Printing a line moves the cursor without updating the tracked position, so it is made
        // unknown before each move.
        atColumn_ = atRow_ = 0;
        moveTo(1 + (terminalColumns_ - static_cast<int>(lines[i].size())) / 2,
               top + static_cast<int>(i));
        out_ += lines[i];
    }
    rendition_ = Rendition{};
    cursorOn_ = false;
    atColumn_ = atRow_ = 0;
    noticeShown_ = true;
    // The notice has overwritten the picture, so the next one that fits is painted whole.
    shownValid_ = false;
}

void TerminalConsole::writeOut() {
    if (const int error = writeAll(fd_, out_)) fatalIoError(error);
}

} // namespace vektnc
