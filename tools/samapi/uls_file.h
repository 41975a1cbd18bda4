#pragma once
// Reads the lines of a ULS file (records of '|'-separated fields, one a line, ending in CR LF or
// LF) in large blocks, without keeping the file in memory.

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

// Splits a record into its fields: up to N of them go into `fields` (the rest are not split);
// the result is the number of fields in the record.
template <std::size_t N>
std::size_t SplitFields(std::string_view record, std::array<std::string_view, N>& fields) {
    std::size_t count = 0;
    for (;;) {
        const std::size_t bar = record.find('|');
        if (count < N) fields[count] = record.substr(0, bar);
        ++count;
        if (bar == std::string_view::npos) return count;
        record.remove_prefix(bar + 1);
    }
}

} // namespace vektnc::samapi
