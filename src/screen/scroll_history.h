// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The rows that scrolled out of the top of the terminal window, oldest first, as they were
// drawn: each row's CP437 text without its trailing blanks and its runs of one attribute, packed
// one after the other into blocks of memory that are taken as rows come and given back as the
// oldest go.

#include "platform/terminal/cell.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string_view>

namespace vektnc {

class ScrollHistory {
public:
    static constexpr std::size_t DefaultLimit = 10000;

    ScrollHistory() = default;
    // A copy holds blocks of its own.
    ScrollHistory(const ScrollHistory& other);
    ScrollHistory& operator=(const ScrollHistory& other);
    ScrollHistory(ScrollHistory&&) = default;
    ScrollHistory& operator=(ScrollHistory&&) = default;

    // At most `rows` rows are kept; 0 keeps none. A smaller limit drops the oldest at once.
    void setLimit(std::size_t rows);
    std::size_t limit() const { return limit_; }

    // Keeps a row of `width` cells (at most ScreenColumns); `continues` tells that the window
    // wrapped its text onto the next row.
    void keep(const Cell* row, int width, bool continues);

    std::size_t size() const { return places_.size(); }
    // Rows kept since the start, the dropped ones included: row `index` is number
    // kept() - size() + index of them all.
    std::uint64_t kept() const { return kept_; }

    // Row `index` (0 the oldest held): its text without trailing blanks, whether it went on in
    // the next row, and its cells drawn into `width` cells (blanks past its own width).
    std::string_view text(std::size_t index) const;
    bool continues(std::size_t index) const;
    void draw(std::size_t index, Cell* cells, int width) const;

    // The memory the rows take: their blocks and their places.
    std::size_t memoryBytes() const;

private:
    static constexpr std::size_t BlockBytes = 16384;
    // A row of the full width with a colour of its own in every cell.
    static constexpr std::size_t MaxRowBytes = 2 + 3 * ScreenColumns;
    using Block = std::unique_ptr<std::uint8_t[]>;
    // Where a row starts: the block by its number counted from the first ever taken, and the
    // offset in it.
    struct Place {
        std::uint32_t block;
        std::uint16_t offset;
    };
    const std::uint8_t* start(std::size_t index) const;
    void dropOldest();

    std::size_t limit_ = DefaultLimit;
    std::uint64_t kept_ = 0;
    std::deque<Place> places_;
    std::deque<Block> blocks_;
    std::uint32_t firstBlock_ = 0; // the number of blocks_.front()
    std::size_t tailUsed_ = 0;     // bytes used of blocks_.back()
    Block spare_;                  // a block given back, taken again for the next one needed
};

} // namespace vektnc
