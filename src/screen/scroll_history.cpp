// SPDX-License-Identifier: GPL-2.0-or-later
#include "screen/scroll_history.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace vektnc {

// A row is stored as: its text's length; the number of its runs, with bit 7 set when it
// continues in the next row; the text; each run's length and attribute.
namespace {
constexpr std::uint8_t ContinuesBit = 0x80;
constexpr std::size_t HeaderBytes = 2;

// Four cells as one word, so that a row is compared four cells at a time.
std::uint64_t fourCells(const Cell* cells) {
    std::uint64_t word;
    std::memcpy(&word, cells, sizeof word);
    return word;
}
std::uint64_t fourTimes(Cell cell) {
    std::uint16_t one;
    std::memcpy(&one, &cell, sizeof one);
    return one * std::uint64_t{0x0001000100010001};
}

// Where the cells like the row's last one, at its end, begin.
int alikeAtTheEnd(const Cell* row, int width) {
    const Cell last = row[width - 1];
    const std::uint64_t four = fourTimes(last);
    int start = width;
    while (start >= 4 && fourCells(row + start - 4) == four) start -= 4;
    while (start > 0 && row[start - 1] == last) --start;
    return start;
}

// The first column from `column` on, before `end`, whose attribute is not `attr`.
int attrRunEnd(const Cell* row, int column, int end, std::uint8_t attr) {
    const std::uint64_t attrs = fourTimes(Cell{0, 0xff});
    const std::uint64_t four = fourTimes(Cell{0, attr});
    while (column + 4 <= end && (fourCells(row + column) & attrs) == four) column += 4;
    while (column < end && row[column].attr == attr) ++column;
    return column;
}
} // namespace

static_assert(sizeof(Cell) == 2, "four cells make one 64-bit word");

ScrollHistory::ScrollHistory(const ScrollHistory& other)
    : limit_(other.limit_), kept_(other.kept_), places_(other.places_),
      firstBlock_(other.firstBlock_), tailUsed_(other.tailUsed_) {
    for (const Block& block : other.blocks_) {
        blocks_.push_back(std::make_unique<std::uint8_t[]>(BlockBytes));
        std::copy_n(block.get(), BlockBytes, blocks_.back().get());
    }
}

ScrollHistory& ScrollHistory::operator=(const ScrollHistory& other) {
    if (this != &other) *this = ScrollHistory(other);
    return *this;
}

void ScrollHistory::setLimit(std::size_t rows) {
    limit_ = rows;
    while (places_.size() > limit_) dropOldest();
    if (limit_ == 0) {
        places_ = std::deque<Place>();
        blocks_ = std::deque<Block>();
        spare_.reset();
    }
}

void ScrollHistory::keep(const Cell* row, int width, bool continues) {
    if (limit_ == 0) return;
    width = std::clamp(width, 0, ScreenColumns);
    while (places_.size() >= limit_) dropOldest();
    // Room for the longest row, so that the row is written as it is read, in one pass.
    if (blocks_.empty() || tailUsed_ + MaxRowBytes > BlockBytes) {
        blocks_.push_back(spare_ ? std::move(spare_)
                                 : std::make_unique<std::uint8_t[]>(BlockBytes));
        tailUsed_ = 0;
    }
    std::uint8_t* const start = blocks_.back().get() + tailUsed_;
    std::uint8_t* const text = start + HeaderBytes;
    // Most of a row is the blanks after its text, all alike: they are one run, found first.
    const int tail = width > 0 ? alikeAtTheEnd(row, width) : 0;
    for (int column = 0; column < tail; ++column) text[column] = row[column].ch;
    int textLength = tail;
    while (textLength > 0 && text[textLength - 1] == ' ') --textLength;
    std::array<std::uint8_t, 2 * ScreenColumns> runs;
    std::size_t runBytes = 0;
    const auto addRun = [&](int length, std::uint8_t attr) {
        if (runBytes > 0 && runs[runBytes - 1] == attr) {
            runs[runBytes - 2] = static_cast<std::uint8_t>(runs[runBytes - 2] + length);
        } else {
            runs[runBytes++] = static_cast<std::uint8_t>(length);
            runs[runBytes++] = attr;
        }
    };
    for (int column = 0; column < tail;) {
        const int end = attrRunEnd(row, column + 1, tail, row[column].attr);
        addRun(end - column, row[column].attr);
        column = end;
    }
    if (tail < width) {
        addRun(width - tail, row[width - 1].attr);
        if (row[width - 1].ch != ' ') {
            std::fill(text + tail, text + width, row[width - 1].ch);
            textLength = width;
        }
    }
    // The runs go after the text, over its trailing blanks.
    std::copy_n(runs.begin(), runBytes, text + textLength);
    start[0] = static_cast<std::uint8_t>(textLength);
    start[1] = static_cast<std::uint8_t>(runBytes / 2 | (continues ? ContinuesBit : 0));
    places_.push_back({static_cast<std::uint32_t>(firstBlock_ + blocks_.size() - 1),
                       static_cast<std::uint16_t>(tailUsed_)});
    tailUsed_ += HeaderBytes + static_cast<std::size_t>(textLength) + runBytes;
    ++kept_;
}

void ScrollHistory::dropOldest() {
    places_.pop_front();
    // Blocks before the one that now holds the oldest row are free; with no row left, the
    // last block is used again from its start.
    const std::uint32_t lastBlock = firstBlock_ + static_cast<std::uint32_t>(blocks_.size()) - 1;
    const std::uint32_t firstInUse = places_.empty() ? lastBlock : places_.front().block;
    while (firstBlock_ < firstInUse) {
        spare_ = std::move(blocks_.front());
        blocks_.pop_front();
        ++firstBlock_;
    }
    if (places_.empty()) tailUsed_ = 0;
}

const std::uint8_t* ScrollHistory::start(std::size_t index) const {
    const Place& place = places_[index];
    return blocks_[place.block - firstBlock_].get() + place.offset;
}

std::string_view ScrollHistory::text(std::size_t index) const {
    const std::uint8_t* row = start(index);
    return {reinterpret_cast<const char*>(row + HeaderBytes), row[0]};
}

bool ScrollHistory::continues(std::size_t index) const {
    return (start(index)[1] & ContinuesBit) != 0;
}

void ScrollHistory::draw(std::size_t index, Cell* cells, int width) const {
    const std::uint8_t* row = start(index);
    const std::size_t runs = row[1] & ~ContinuesBit;
    const std::string_view chars = text(index);
    int column = 0;
    for (std::size_t run = 0; run < runs; ++run) {
        const std::uint8_t* r = row + HeaderBytes + chars.size() + 2 * run;
        for (int n = 0; n < r[0] && column < width; ++n, ++column) {
            const std::size_t at = static_cast<std::size_t>(column);
            cells[column] = Cell{at < chars.size() ? static_cast<std::uint8_t>(chars[at])
                                                   : static_cast<std::uint8_t>(' '),
                                 r[1]};
        }
    }
    std::fill(cells + column, cells + std::max(column, width), Cell{});
}

std::size_t ScrollHistory::memoryBytes() const {
    return (blocks_.size() + (spare_ ? 1 : 0)) * BlockBytes + places_.size() * sizeof(Place);
}

} // namespace vektnc
