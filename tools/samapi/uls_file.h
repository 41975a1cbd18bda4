#pragma once
// Reads the lines of a ULS file (records of '|'-separated fields, one a line, ending in CR LF or
// LF) in large blocks, without keeping the file in memory.

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace vektnc::samapi {

class UlsFile {
public:
    // Lines longer than this are damaged; no ULS record comes near it.
    static constexpr std::size_t MaxLine = 8192;

    struct Line {
        std::string_view text; // without the line end; valid until the next call
        std::size_t number = 0;
        bool tooLong = false; // `text` is then empty
        bool ended = true;    // false for a last line without its line end
    };

    // Nothing, with the reason in `error`, when the file cannot be opened.
    static std::unique_ptr<UlsFile> open(const std::string& path, std::string& error);
    ~UlsFile();
    UlsFile(const UlsFile&) = delete;
    UlsFile& operator=(const UlsFile&) = delete;

    // The next line; false at the end of the file or on a read error (see error()).
    bool next(Line& line);
    // Empty, or the reason the file could not be read to its end.
    const std::string& error() const { return error_; }
    const std::string& path() const { return path_; }

private:
    UlsFile(int fd, std::string path)
        : fd_(fd), path_(std::move(path)),
          buffer_(std::make_unique_for_overwrite<char[]>(BufferSize)) {}
    bool fill();

    int fd_;
    std::string path_;
    std::string error_;
    // Large enough for sequential reads; only the bytes read are ever touched.
    static constexpr std::size_t BufferSize = 64 * 1024;
    std::unique_ptr<char[]> buffer_;
    std::size_t begin_ = 0; // unread bytes are buffer_[begin_, end_)
    std::size_t end_ = 0;
    std::size_t number_ = 0;
    bool eof_ = false;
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
