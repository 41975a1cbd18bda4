// SPDX-License-Identifier: GPL-2.0-or-later
#include "picker/picker.h"

#include "platform/filesystem/files.h"
#include "platform/terminal/keys.h"
#include "screen/frame.h"
#include "screen/notice_line.h"
#include "screen/windows.h"
#include "state/context.h"
#include "text/text_case.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace vektnc {

namespace {
// Lets the operator choose one name from a directory listing, in a box drawn over the current
// screen. PickFile sorts the names and hands them to a Picker, whose run saves the screen, handles
// keys until Enter, Esc or F1, and puts the screen back. Arrow and page keys move through
// stepForward and stepBack; typed characters extend search_, and search reaches its match by the
// same steps, so scrolling is handled in those two methods alone.
constexpr int CellWidth = 15; // a name cell and its gap
constexpr std::size_t NameWidth = 12;
constexpr std::size_t SearchMax = 12;
constexpr int SavedRows = 25;
constexpr std::uint8_t HighlightLeft = 16, HighlightRight = 17, CutMark = 175;

// The picker's frame styles 1-3: double lines, single lines, ASCII; the joins set a text into
// the top or the bottom edge.
struct PickerFrame {
    // The number FrameStyle takes, not the picker's own: picker style 2 is the second entry of
    // Frames and draws with 1 here.
    int style;
    std::uint8_t leftJoin, rightJoin;
};
constexpr std::array<PickerFrame, 3> Frames{{{4, 181, 198}, {1, 180, 195}, {5, '|', '|'}}};

// The order of the list: names raised to upper case, as the DOS names were; ties in byte order.
struct Entry {
    std::string name;
    std::string upper;
};
// The tie rule gives names that differ only in case a fixed order, which std::sort alone would
// not: "README" comes before "readme".
bool before(const Entry& a, const Entry& b) {
    return a.upper != b.upper ? a.upper < b.upper : a.name < b.name;
}

class Picker {
public:
    Picker(Context& ctx, std::vector<Entry> entries);
    PickResult run(std::string_view title);

private:
    void open(std::string_view title);
    void close();
    void drawFrame(std::string_view title);
    void drawEntry(std::size_t index, bool highlighted);
    void drawRow(int y);
    void stepForward(std::size_t n);
    void stepBack(std::size_t n);
    void search();
    void drawSearch();
    void beep() { ctx_.tone(440, 200); }
    void edge(int boxColumn, int row, std::uint8_t ch, std::uint8_t attr);

    std::size_t size() const { return entries_.size(); }
    std::size_t rowOf(std::size_t index) const { return index / columns_; }
    // Columns count from 1 inside the list window. Index 5 with 4 columns is in the second cell,
    // at 3 + 15 = 18; the column before it holds the left highlight mark.
    int cellX(std::size_t index) const {
        return 3 + CellWidth * static_cast<int>(index % columns_);
    }
    int cellY(std::size_t index) const { return static_cast<int>(rowOf(index) - topRow_) + 1; }
    // The number of cells in the list area, or of entries if there are fewer: 4 columns by 5 rows
    // with 12 entries gives 12.
    std::size_t pageSize() const {
        return std::min(static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_),
                        size());
    }

    Context& ctx_;
    Screen& screen_;
    std::vector<Entry> entries_;
    std::uint8_t highlight_, normal_;
    int style_;
    bool framed_;
    int columns_, rows_;
    int boxLeft_, boxTop_, boxRight_, boxBottom_;
    // Index into entries_. Its row stays within topRow_ to topRow_ + rows_ - 1, because both step
    // methods scroll as soon as it leaves.
    std::size_t current_ = 0;
    std::size_t topRow_ = 0; // list row shown at the top of the list area
    std::string search_;

    // The whole screen as it was before the box. close copies it back, and drawSearch takes from
    // it what lay under an unframed search text.
    std::array<Cell, ScreenColumns * SavedRows> saved_{};
    TextWindow savedWindow_{};
    int savedX_ = 1, savedY_ = 1;
    std::uint8_t savedAttr_ = 0;
};

Picker::Picker(Context& ctx, std::vector<Entry> entries)
    : ctx_(ctx), screen_(ctx.screen), entries_(std::move(entries)) {
    const PickerLayout& layout = ctx.pickerLayout;
    const TextWindow& window = screen_.window();
    highlight_ = static_cast<std::uint8_t>(layout.highlightAttr);
    normal_ = static_cast<std::uint8_t>(layout.normalAttr);
    style_ = layout.frameStyle;
    // Layout positions count from 1 within the window active at the call; the box itself is kept
    // in screen coordinates.
    boxLeft_ = window.left + layout.column - 1;
    boxTop_ = window.top + layout.row - 1;
    // The box ends on row 24 at the latest, so the search text of an unframed box still has a row
    // below it that saved_ covers.
    boxBottom_ = std::min(boxTop_ + layout.height - 1, SavedRows - 1);
    // A frame needs a row for the list between its edges.
    framed_ = style_ != 0 && boxBottom_ - boxTop_ >= 2;
    // The caller chooses a box that fits; one that does not is narrowed, then moved left.
    columns_ = std::max(1, std::min(layout.columns, (ScreenColumns - 4 - boxLeft_) / CellWidth));
    // Each name column takes 15 and the edges and margins 5 in all. On an 80-column screen a box
    // at column 65 keeps one name column and would end at 84, so it moves left to 61.
    boxRight_ = boxLeft_ + CellWidth * columns_ + 4;
    if (boxRight_ > ScreenColumns) {
        boxLeft_ -= boxRight_ - ScreenColumns;
        boxRight_ = ScreenColumns;
    }
    rows_ = boxBottom_ - boxTop_ + 1 - (framed_ ? 2 : 0);
}

PickResult Picker::run(std::string_view title) {
    open(title);
    PickResult result;
    for (;;) {
        const std::uint8_t key = ctx_.readKey();
        // An extended key arrives as two reads, the prefix and then the scan code. These keys skip
        // search(), so moving the highlight leaves the search text as it is.
        if (key == Key::Extended) {
            switch (ctx_.readKey()) {
            case Scan::Left: stepBack(1); break;
            case Scan::Right: stepForward(1); break;
            case Scan::Up: stepBack(columns_); break;
            case Scan::Down: stepForward(columns_); break;
            case Scan::PgUp: stepBack(pageSize()); break;
            case Scan::PgDn: stepForward(pageSize()); break;
            case Scan::F1: result.code = PickCode::Help; break;
            default: break;
            }
            // The break inside the switch leaves only the switch; this one ends the key loop.
            if (result.code == PickCode::Help) break;
            continue;
        }
        if (key == Key::Enter) {
            // There is always a current entry, as PickFile builds no Picker for an empty list.
            result = {PickCode::Taken, entries_[current_].name, 0};
            break;
        }
        if (key == Key::Esc) {
            result.code = PickCode::Escaped;
            break;
        }
        if (key == Key::Backspace) {
            if (!search_.empty()) search_.pop_back();
        } else {
            const std::uint8_t upper = UpperCase(std::string(1, static_cast<char>(key)))[0];
            // Tested after raising to upper case; a space (32) and control keys are not added. A
            // thirteenth character is dropped, but the search still runs again.
            if (upper >= 33 && upper <= 126 && search_.size() < SearchMax)
                search_.push_back(static_cast<char>(upper));
        }
        search();
    }
    close();
    return result;
}

void Picker::open(std::string_view title) {
    HideCursor(screen_);
    // Everything close() restores is taken before the first change to the window, colours or
    // cells.
    savedWindow_ = screen_.window();
    savedX_ = screen_.whereX();
    savedY_ = screen_.whereY();
    savedAttr_ = screen_.textAttr();
    std::copy_n(screen_.cells(), saved_.size(), saved_.begin());

    screen_.setTextAttr(normal_);
    screen_.setWindow(boxLeft_, boxTop_, boxRight_, boxBottom_);
    screen_.clrScr();
    if (framed_) drawFrame(title);
    const int inset = framed_ ? 1 : 0;
    // From here the window is the list area alone, so that gotoXY counts from its corner and
    // scrolling a line leaves the frame untouched.
    screen_.setWindow(boxLeft_ + inset, boxTop_ + inset, boxRight_ - inset, boxBottom_ - inset);
    screen_.clrScr();
    for (std::size_t i = 0; i < pageSize(); ++i) drawEntry(i, false);
    drawEntry(current_, true);
}

void Picker::close() {
    std::copy(saved_.begin(), saved_.end(), screen_.cells());
    // The window comes back before the cursor, whose position counts from the window's corner.
    screen_.setWindow(savedWindow_.left, savedWindow_.top, savedWindow_.right, savedWindow_.bottom);
    screen_.gotoXY(savedX_, savedY_);
    screen_.setTextAttr(savedAttr_);
    ShowCursor(screen_);
}

// Box column 1 is the left edge of the box, while the row is a screen row.
void Picker::edge(int boxColumn, int row, std::uint8_t ch, std::uint8_t attr) {
    // Edge texts stop short of the right-hand corner.
    if (boxLeft_ + boxColumn - 1 < boxRight_) screen_.poke(boxLeft_ + boxColumn - 1, row, ch, attr);
}

void Picker::drawFrame(std::string_view title) {
    const PickerFrame& frame = Frames[static_cast<std::size_t>(style_ - 1)];
    DrawFrame(screen_, boxLeft_, boxTop_, boxRight_, boxBottom_, FrameStyle(frame.style), normal_);
    // Allows for two spaces and two joins. With one name column the limit is 18: a title of 13
    // fits, with its right join at box column 19 just before the corner at 20, and one of 14 is
    // left out.
    if (title.empty() || title.size() + 4 >= static_cast<std::size_t>(CellWidth * columns_ + 3))
        return; // a title too long for the box is not shown
    const std::string text = std::string(" ").append(title) + " ";
    edge(3, boxTop_, frame.leftJoin, normal_);
    for (std::size_t i = 0; i < text.size(); ++i)
        edge(4 + static_cast<int>(i), boxTop_, static_cast<std::uint8_t>(text[i]), normal_);
    edge(4 + static_cast<int>(text.size()), boxTop_, frame.rightJoin, normal_);
}

void Picker::drawEntry(std::size_t index, bool highlighted) {
    screen_.gotoXY(cellX(index) - 1, cellY(index));
    screen_.setTextAttr(highlighted ? highlight_ : normal_);
    screen_.write(highlighted ? HighlightLeft : ' ');
    // The name is not padded, so the right mark follows its last character. Redrawing the entry
    // without highlight puts spaces over both marks.
    screen_.write(FieldName(entries_[index].name, NameWidth));
    screen_.write(highlighted ? HighlightRight : ' ');
    screen_.setTextAttr(normal_);
}

void Picker::drawRow(int y) {
    // With 4 columns, topRow_ 2 and y 3, the row starts at entry (2 + 3 - 1) * 4 = 16. The last
    // row of the list may be partly filled.
    const std::size_t first = (topRow_ + static_cast<std::size_t>(y) - 1) * columns_;
    for (std::size_t i = first; i < std::min(first + columns_, size()); ++i) drawEntry(i, false);
}

void Picker::stepForward(std::size_t n) {
    if (current_ + 1 >= size()) {
        beep();
        return;
    }
    drawEntry(current_, false);
    // One entry at a time, so that a step scrolls by one row at most. A move past the end stops on
    // the last entry: from entry 7 of 10 (indexes 0 to 9), Down with 4 columns ends on 9.
    for (std::size_t i = 0; i < n && current_ + 1 < size(); ++i) {
        ++current_;
        if (cellY(current_) > rows_) {
            ++topRow_;
            screen_.gotoXY(1, 1);
            // Removing the top line moves the others up and frees the bottom one, which drawRow
            // fills from the new topRow_.
            screen_.delLine();
            drawRow(rows_);
        }
    }
    drawEntry(current_, true);
}

void Picker::stepBack(std::size_t n) {
    if (current_ == 0) {
        beep();
        return;
    }
    drawEntry(current_, false);
    for (std::size_t i = 0; i < n && current_ > 0; ++i) {
        --current_;
        if (rowOf(current_) < topRow_) {
            --topRow_;
            screen_.gotoXY(1, 1);
            // The mirror of stepForward: a line inserted at the top pushes the others down, and
            // the row now first is drawn into it.
            screen_.insLine();
            drawRow(1);
        }
    }
    drawEntry(current_, true);
}

void Picker::search() {
    drawSearch();
    if (search_.empty()) return;
    // The list is sorted by the same upper-case names, so the first match is also the lowest in
    // order.
    const auto found = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& entry) {
        return entry.upper.starts_with(search_);
    });
    // The text stays in the search field without a match and the highlight does not move;
    // Backspace shortens it again.
    if (found == entries_.end()) {
        beep();
        return;
    }
    // Single steps keep topRow_ and the drawn rows in line with current_, and neither loop can
    // reach the beep at the end of the list.
    const auto target = static_cast<std::size_t>(found - entries_.begin());
    while (current_ < target) stepForward(1);
    while (current_ > target) stepBack(1);
}

// On the bottom edge from box column 3: the text between the joins, and two horizontals that
// take away what a text one longer left. Without a frame, on the row under the box, with the
// screen that was there around it.
void Picker::drawSearch() {
    const int fieldWidth = static_cast<int>(SearchMax) + 6;
    if (!framed_) {
        const int row = boxBottom_ + 1;
        for (int c = 0; c < fieldWidth && boxLeft_ + 2 + c <= ScreenColumns; ++c) {
            // Screen columns count from 1 and cells from 0, hence + 1 here against + 2 in the poke
            // below.
            const Cell& under = saved_[(row - 1) * ScreenColumns + boxLeft_ + 1 + c];
            screen_.poke(boxLeft_ + 2 + c, row, under.ch, under.attr);
        }
        if (search_.empty()) return;
        const std::string text = " " + search_ + " ";
        for (std::size_t i = 0; i < text.size(); ++i)
            screen_.poke(boxLeft_ + 2 + static_cast<int>(i), row,
                         static_cast<std::uint8_t>(text[i]), highlight_);
        return;
    }
    const PickerFrame& frame = Frames[static_cast<std::size_t>(style_ - 1)];
    const std::uint8_t horizontal = FrameStyle(frame.style).horizontal;
    if (search_.empty()) {
        // A key removes one character at most, so an emptied text had one before: joins, spaces
        // and letter filled columns 3 to 7, within the 3 to 8 redrawn here.
        for (int c = 3; c < 3 + 6; ++c) edge(c, boxBottom_, horizontal, normal_);
        return;
    }
    const std::string text = " " + search_ + " ";
    int column = 3;
    edge(column++, boxBottom_, frame.leftJoin, normal_);
    for (char c : text) edge(column++, boxBottom_, static_cast<std::uint8_t>(c), highlight_);
    edge(column++, boxBottom_, frame.rightJoin, normal_);
    edge(column++, boxBottom_, horizontal, normal_);
    edge(column, boxBottom_, horizontal, normal_);
}
} // namespace

bool SetPickerLayout(PickerLayout& layout, int row, int column, int height, int columns,
                     int highlightAttr, int normalAttr, int frameStyle) {
    // Row 20 with height 5 passes, ending on row 24; height 6 is refused. The width is settled
    // later, when the Picker constructor narrows the box. Refused values leave the layout
    // unchanged.
    const bool valid = row >= 1 && row <= 25 && column >= 1 && column <= 65 && height >= 1 &&
                       row + height <= 25 && columns >= 1 && column + columns <= 80 &&
                       highlightAttr >= 0 && highlightAttr <= 255 && normalAttr >= 0 &&
                       normalAttr <= 255 && frameStyle >= 0 && frameStyle <= 3;
    if (valid) layout = {row, column, height, columns, highlightAttr, normalAttr, frameStyle};
    return valid;
}

PickResult PickFile(Context& ctx, std::string_view title, std::string_view mask,
                    std::uint8_t attribute) {
    DirectoryListing listing = ListDirectory(mask, attribute);
    if (listing.names.empty()) {
        ShowCursor(ctx.screen);
        // The listing's error number goes along; ReportPickFailure stays silent when it is 0.
        return {PickCode::NoFile, {}, listing.error};
    }
    std::vector<Entry> entries;
    entries.reserve(listing.names.size());
    for (std::string& name : listing.names) {
        // Made before the name is moved into the entry.
        std::string upper = UpperCase(name);
        entries.push_back({std::move(name), std::move(upper)});
    }
    std::sort(entries.begin(), entries.end(), before);
    return Picker(ctx, std::move(entries)).run(title);
}

void ReportPickFailure(Context& ctx, const PickResult& result) {
    if (result.error == 0) return;
    WriteNoticeLine(ctx.screen,
                    std::string("*** The directory cannot be listed: ") +
                        std::strerror(result.error),
                    PcColour::LightRed);
}

std::string FieldName(std::string_view name, std::size_t width) {
    // A name of 15 bytes in width 12 becomes its first 11 and the cut mark. The width must be at
    // least 1, as width - 1 is unsigned.
    if (name.size() <= width) return std::string(name);
    std::string shown(name.substr(0, width - 1));
    shown.push_back(static_cast<char>(CutMark));
    return shown;
}

} // namespace vektnc
