// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// What the console wrote to the user's terminal, read back by a small terminal of its own that
// knows only the sequences the console may send to a UTF-8 terminal that is not a tty (so
// without a known size, hence without scrolling): cursor position, erase display, SGR
// renditions, the terminal's own cursor on and off, and the bell. Anything else (a C0 or C1
// control, a sequence it does not know, a glyph that is not of code page 437, a character
// written where the cursor is not known) is a fault of the output.

#include "platform/terminal/cell.h"
#include "platform/terminal/rendition.h"
#include "platform/terminal/terminal_caps.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace vektnc::fuzz {

class TerminalOutput {
public:
    explicit TerminalOutput(const TerminalCaps& caps) : caps_(caps) {}

    // Reads one write of the console (whole sequences); false with fault() set at the first
    // byte that is not allowed.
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
    std::string differenceFrom(const ScreenPicture& picture) const;

private:
    static std::size_t index(int column, int row) {
        return static_cast<std::size_t>((row - 1) * ScreenColumns + column - 1);
    }
    bool control(std::string_view sequence);
    bool glyph(char32_t codePoint);
    bool refuse(std::string why, std::string_view at);

    const TerminalCaps& caps_;
    std::array<Shown, ScreenColumns * StoredRows> cells_{};
    std::optional<int> column_; // none past the last column
    int row_ = 1;
    std::optional<Rendition> rendition_;
    std::optional<bool> cursorOn_;
    unsigned bells_ = 0;
    std::string fault_;
};

} // namespace vektnc::fuzz
