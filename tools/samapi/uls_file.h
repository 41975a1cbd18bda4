#pragma once
// Reads the lines of a ULS file (records of '|'-separated fields, one a line, ending in CR LF or
// LF) in large blocks, without keeping the file in memory.

#include <algorithm>
#include <array>
#include <cstddef>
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

// Splits a record into its first `limit` fields (at most N); the rest of the record is not looked
// at. The result is the number of fields split: the record's own count when it has no more than
// `limit` fields, else `limit`.
template <std::size_t N>
std::size_t SplitFields(std::string_view record, std::array<std::string_view, N>& fields,
                        std::size_t limit = N) {
    static_assert(N > 0);
    limit = std::clamp<std::size_t>(limit, 1, N);
    const char* start = record.data();
    const char* const end = start + record.size();
    std::size_t count = 0;
    // A plain loop: the fields read are short, too short for memchr's setup to pay.
    for (const char* p = start; p != end; ++p) {
        if (*p != '|') continue;
        fields[count++] = {start, static_cast<std::size_t>(p - start)};
        if (count == limit) return limit;
        start = p + 1;
    }
    fields[count++] = {start, static_cast<std::size_t>(end - start)};
    return count;
}

// The number of fields in a record.
inline std::size_t CountFields(std::string_view record) {
    return static_cast<std::size_t>(std::count(record.begin(), record.end(), '|')) + 1;
}

} // namespace vektnc::samapi
