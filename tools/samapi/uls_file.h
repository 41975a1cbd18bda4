// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Reads the lines of a ULS file (records of '|'-separated fields, one a line, ending in CR LF or
// LF) in large blocks, without keeping the file in memory. The blocks are read ahead on a thread
// of their own, so that copying them out of the kernel's cache, or inflating them out of a zip
// file, goes on beside the work on the lines.

#include "byte_source.h"

#include <algorithm>
#include <array>
#include <bit>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace vektnc::samapi {

class UlsFile {
public:
    // Lines longer than this are damaged; no ULS record comes near it.
    static constexpr std::size_t MaxLine = 8192;
    // The file is read in blocks of this size.
    static constexpr std::size_t BlockSize = 256 * 1024;

    struct Line {
        std::string_view text; // without the line end; valid until the next call
        std::size_t number = 0;
        bool tooLong = false; // `text` is then empty
        bool ended = true;    // false for a last line without its line end
    };

    // Reads `source`; `name` says where from in messages.
    UlsFile(std::unique_ptr<ByteSource> source, std::string name);
    ~UlsFile();
    UlsFile(const UlsFile&) = delete;
    UlsFile& operator=(const UlsFile&) = delete;

    // The next line; false at the end of the file or on a read error (see error()).
    bool next(Line& line);
    // Empty, or the reason the file could not be read to its end.
    const std::string& error() const { return error_; }
    const std::string& name() const { return name_; }

private:
    // Room before a block's bytes for the start of a line that the block before held: at most a
    // line of MaxLine and its CR.
    static constexpr std::size_t Room = MaxLine + 1;
    static constexpr std::size_t Blocks = 3; // the one read from and two ahead

    struct Block {
        std::unique_ptr<char[]> bytes = std::make_unique_for_overwrite<char[]>(Room + BlockSize);
        std::size_t size = 0; // read after the room
        bool last = false;    // the file ends after it, or could not be read further
        std::string error;
    };

    // Reads the next bytes of the file into a block.
    void readBlock(Block& block);
    // The reading thread: the blocks in turn, as they become free.
    void readAhead();
    // Goes on to the next block, the unread bytes of this one before it; false when it added
    // nothing.
    bool fill();

    std::unique_ptr<ByteSource> source_;
    std::string name_;
    std::string error_;
    Block blocks_[Blocks];
    const char* bytes_ = nullptr; // of the block read from; unread bytes are [begin_, end_)
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    std::size_t number_ = 0;
    bool eof_ = false;

    // Shared with the reading thread: blocks numbered from 0 in the file's order.
    std::mutex mutex_;
    std::condition_variable changed_;
    std::size_t taken_ = 0; // blocks gone on to; the last of them is being read from
    std::size_t read_ = 0;  // blocks read
    bool stop_ = false;
    std::thread reader_; // last: it starts once the rest is made
};

// The bytes of `word` that are '|', each marked by its top bit: exact for every byte, as no sum
// carries into the next byte.
constexpr std::uint64_t FieldBars(std::uint64_t word) {
    constexpr std::uint64_t Bars = 0x7C7C7C7C7C7C7C7Cull; // '|' in every byte
    constexpr std::uint64_t Low = 0x7F7F7F7F7F7F7F7Full;
    const std::uint64_t zeroAtBar = word ^ Bars;
    return ~(((zeroAtBar & Low) + Low) | zeroAtBar | Low);
}

// Splits a record into its first `limit` fields (at most N); the rest of the record is not looked
// at. The result is the number of fields split: the record's own count when it has no more than
// `limit` fields, else `limit`.
template <std::size_t N>
std::size_t SplitFields(std::string_view record, std::array<std::string_view, N>& fields,
                        std::size_t limit = N) {
    static_assert(N > 0);
    limit = std::clamp<std::size_t>(limit, 1, N);
    const char* const text = record.data();
    const std::size_t size = record.size();
    std::size_t start = 0; // of the field being read
    std::size_t count = 0;
    const auto fieldEndsAt = [&](std::size_t bar) {
        fields[count++] = {text + start, bar - start};
        start = bar + 1;
        return count == limit;
    };
    // Eight bytes at a time, each '|' among them found from its mark.
    std::size_t at = 0;
    for (; at + 8 <= size; at += 8) {
        std::uint64_t word;
        std::memcpy(&word, text + at, 8);
        for (std::uint64_t bars = FieldBars(word); bars != 0;) {
            std::size_t byte;
            if constexpr (std::endian::native == std::endian::little) {
                byte = static_cast<std::size_t>(std::countr_zero(bars)) / 8;
                bars &= bars - 1;
            } else {
                byte = static_cast<std::size_t>(std::countl_zero(bars)) / 8;
                bars &= ~(std::uint64_t{0x80} << (56 - 8 * byte));
            }
            if (fieldEndsAt(at + byte)) return limit;
        }
    }
    for (; at < size; ++at)
        if (text[at] == '|' && fieldEndsAt(at)) return limit;
    fields[count++] = {text + start, size - start};
    return count;
}

// The number of fields in a record.
inline std::size_t CountFields(std::string_view record) {
    return static_cast<std::size_t>(std::count(record.begin(), record.end(), '|')) + 1;
}

} // namespace vektnc::samapi
