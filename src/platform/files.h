#pragma once
// Files in the current directory. Names are matched without regard to case: an existing file
// whose name matches is the file; a new file gets the spelling the program uses.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace vektnc {

// The name of the existing file that matches `name` without regard to case, else `name` itself.
std::string resolveFileName(std::string_view name);

std::string currentDirectory();

// Renames `from` over `to` in one step; 0 or the error number.
int renameFile(std::string_view from, std::string_view to);

// Removes the file; 0 or the error number.
int removeFile(std::string_view name);

// Gives `replacement` the permissions of `original` (and its owner and group, where this
// process may), so that a file rewritten through a scratch file and a rename keeps them.
// Nothing happens when `original` does not exist.
void keepFileMode(std::string_view original, std::string_view replacement);

namespace detail {
struct FileCloser {
    void operator()(std::FILE* file) const;
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;
} // namespace detail

// Reads DOS text lines: CR ends a line and an LF after it is skipped (an LF alone also ends a
// line, as in files edited on Linux); Ctrl-Z ends the file; reading past the end gives empty
// lines; a line longer than the limit gives its first part and the rest is skipped. A read error
// is fatal (FatalIoError).
class DosTextReader {
public:
    // Empty when the file cannot be opened for reading.
    static std::optional<DosTextReader> open(std::string_view name);

    std::string readLine(std::size_t limit = 255);
    bool atEnd();
    // Back to the start of the file, to read it again.
    void rewind();

private:
    explicit DosTextReader(detail::FileHandle file) : file_(std::move(file)) {}
    int next();
    void unget(int c);

    detail::FileHandle file_;
    bool ended_ = false;
    int pending_ = -1;
};

// A file opened for writing. Each write reports failure instead of ending the program, so that
// callers choose the reaction; error() tells the error number of the last failure.
class OutputFile {
public:
    enum class Mode { Create, Append };

    OutputFile() = default;
    static OutputFile open(std::string_view name, Mode mode);
    // An already open descriptor or stream (a device, a pipe) taken over by the object.
    static OutputFile adopt(std::FILE* stream);

    bool isOpen() const { return file_ != nullptr; }
    int error() const { return error_; }
    bool write(std::string_view bytes);
    bool flush();
    // Closes the file; false when the last buffered bytes could not be written.
    bool close();

private:
    detail::FileHandle file_;
    int error_ = 0;
};

// A file of fixed-size records, opened for reading and writing (or reading only).
class RecordFile {
public:
    RecordFile() = default;
    // Opens an existing file; with `create` a missing one is created empty.
    static RecordFile open(std::string_view name, std::size_t recordSize, bool create);
    static RecordFile create(std::string_view name, std::size_t recordSize);
    // Opens an existing file for reading only, so that a write-protected file can still be read.
    static RecordFile openForReading(std::string_view name, std::size_t recordSize);

    bool isOpen() const { return file_ != nullptr; }
    int error() const { return error_; }
    // Whole records in the file; a trailing partial record is not counted.
    std::size_t count();
    // Reads record `index` (from 0) into `record` (recordSize bytes); false at the end.
    bool read(std::size_t index, void* record);
    // Writes `record` after the last whole record.
    bool append(const void* record);
    // Writes what is buffered through to the disk, so that a rename after it cannot leave a
    // shorter file behind.
    bool sync();
    bool close();

private:
    // Opens with an fopen mode; a missing file with `createMode`, when given.
    static RecordFile openMode(std::string_view name, std::size_t recordSize, const char* mode,
                               const char* createMode = nullptr);
    detail::FileHandle file_;
    std::size_t recordSize_ = 0;
    int error_ = 0;
};

} // namespace vektnc
