#pragma once
// What the console wrote to the user's terminal, read back by a small terminal of its own that
// knows only the sequences the console may send: cursor position, erase display, SGR
// renditions, cursor on and off, and the bell. Anything else (a C0 or C1 control, a sequence it
// does not know, a glyph that is not of code page 437, a character written where the cursor is
// not known) is a fault of the output.

#include "platform/cell.h"
#include "platform/rendition.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace vektnc::fuzz {

class TerminalOutput {
public:
    // Reads more output; false with fault() set at the first byte that is not allowed.
    bool feed(std::string_view bytes);
    const std::string& fault() const { return fault_; }

    struct Shown {
        char32_t glyph = U' ';
        Rendition rendition;
    };
    const Shown& at(int column, int row) const { return cells_[index(column, row)]; }
    std::optional<int> cursorColumn() const { return column_; }
    int cursorRow() const { return row_; }
    std::optional<bool> cursorOn() const { return cursorOn_; }
    unsigned bells() const { return bells_; }

    // The first cell where the terminal shows otherwise than the picture; empty when none.
    std::string differenceFrom(const ScreenPicture& picture, ColourStyle style) const;

private:
    static std::size_t index(int column, int row) {
        return static_cast<std::size_t>((row - 1) * ScreenColumns + column - 1);
    }
    bool control(std::string_view sequence);
    bool glyph(char32_t codePoint);
    bool refuse(std::string why);

    std::array<Shown, ScreenColumns * StoredRows> cells_{};
    std::optional<int> column_; // none past the last column
    int row_ = 1;
    std::optional<Rendition> rendition_;
    std::optional<bool> cursorOn_;
    unsigned bells_ = 0;
    std::string pending_; // an escape sequence or UTF-8 character not yet whole
    std::string fault_;
};

} // namespace vektnc::fuzz
