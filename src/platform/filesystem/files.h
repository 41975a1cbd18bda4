// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Files in the current directory. Names are matched without regard to case: an existing file
// whose name matches is the file; a new file gets the spelling the program uses. The readers and
// writers here open only regular files, without waiting (OpenRegularFile).

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace vektnc {

// The name of the existing file that matches `name` without regard to case, else `name` itself.
std::string ResolveFileName(std::string_view name);

// An existing file (of any kind) matches `name` without regard to case.
bool FileExists(std::string_view name);

std::string CurrentDirectory();
// Makes `path` the current directory; 0 or the error number.
int ChangeDirectory(std::string_view path);

// DOS search attributes that widen a directory listing beyond the ordinary files.
namespace SearchAttribute {
constexpr std::uint8_t Hidden = 0x02;    // names beginning with a dot
constexpr std::uint8_t Directory = 0x10; // directories (not . and ..)
} // namespace SearchAttribute

// The names in the current directory that match a DOS wildcard mask ("*.*" is every name;
// otherwise * and ? match without regard to case), in the file system's order: regular files
// (a link counts as what it points to), widened by the search attribute. All the names or,
// when the directory cannot be read to its end, none and the error number.
struct DirectoryListing {
    std::vector<std::string> names;
    int error = 0;
};
DirectoryListing ListDirectory(std::string_view mask, std::uint8_t attribute);

// Renames `from` over `to` in one step; 0 or the error number.
int RenameFile(std::string_view from, std::string_view to);

// Removes the file; 0 or the error number.
int RemoveFile(std::string_view name);

// Gives `replacement` the permissions of `original` (and its owner and group, where this
// process may), so that a file rewritten through a scratch file and a rename keeps them; the
// owner may always read it. Nothing happens when `original` does not exist.
void KeepFileMode(std::string_view original, std::string_view replacement);

namespace detail {
struct FileCloser {
    void operator()(std::FILE* file) const;
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;
} // namespace detail

// Reads DOS text lines: CR ends a line and an LF after it is skipped (an LF alone also ends a
// line, as in files edited on Linux); Ctrl-Z ends the file; reading past the end gives empty
// lines; a line longer than the limit gives its first part and the rest is skipped. A read error
// is fatal (FatalIoError), or, for a reader opened with ReadErrors::EndTheFile, ends the file
// with error() telling why.
class DosTextReader {
public:
    enum class ReadErrors { Fatal, EndTheFile };

    // Empty when the file cannot be opened for reading; `openError`, when given, then holds the
    // error number.
    static std::optional<DosTextReader>
    open(std::string_view name, ReadErrors errors = ReadErrors::Fatal, int* openError = nullptr);
    // A file whose absence the caller handles: empty when there is no such file; one that is
    // there and cannot be opened (unreadable, not a regular file) is a fatal error naming it.
    static std::optional<DosTextReader> openIfPresent(std::string_view name);

    std::string readLine(std::size_t limit = 255);
    bool atEnd();
    // The error number of the read that ended the file early; 0 when none did.
    int error() const { return error_; }
    // The file ends where it ends now, whatever is written to it while it is read (a file sent
    // while it is also being recorded to would otherwise never end).
    void endAtCurrentSize();
    // Back to the start of the file, to read it again.
    void rewind();

private:
    DosTextReader(detail::FileHandle file, std::string name, ReadErrors errors)
        : file_(std::move(file)), name_(std::move(name)), errors_(errors) {}
    int next();
    void unget(int c);

    detail::FileHandle file_;
    std::string name_; // as found in the folder, for the fatal read error
    ReadErrors errors_;
    bool ended_ = false;
    int pending_ = -1;
    int error_ = 0;
    long long left_ = -1; // bytes still to read when the end is fixed, else -1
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
    // Opens with the flags of open(2).
    static RecordFile openMode(std::string_view name, std::size_t recordSize, int flags);
    off_t offsetOf(std::size_t index) const;
    detail::FileHandle file_;
    std::size_t recordSize_ = 0;
    int error_ = 0;
};

} // namespace vektnc
