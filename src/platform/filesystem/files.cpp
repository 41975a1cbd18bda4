// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/filesystem/files.h"

#include "platform/events/program_end.h"
#include "platform/filesystem/regular_file.h"

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <memory>
#include <new>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace vektnc {

// Day logs and callbooks may pass 2 GB: a 32-bit build asks for 64-bit offsets
// (_FILE_OFFSET_BITS=64, set by CMakeLists.txt).
static_assert(sizeof(off_t) == 8, "file offsets must have 64 bits");

// The result of fclose is lost here, so a writer that must know of a failed last write calls
// close() before its object goes.
void detail::FileCloser::operator()(std::FILE* file) const {
    std::fclose(file);
}

std::string ResolveFileName(std::string_view name) {
    const std::string wanted(name);
    // A name with a slash is taken as it stands, because only the current directory is searched.
    if (wanted.find('/') != std::string::npos) return wanted;
    std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir("."), closedir);
    if (!dir) return wanted;
    // The first match in the order of readdir wins: with README and readme both there, either may
    // be taken.
    while (const dirent* entry = readdir(dir.get())) {
        if (strcasecmp(entry->d_name, wanted.c_str()) == 0) return entry->d_name;
    }
    return wanted;
}

std::string CurrentDirectory() {
    std::vector<char> buffer(4096);
    if (getcwd(buffer.data(), buffer.size()) == nullptr) FatalIoError(errno, "current directory");
    return buffer.data();
}

bool FileExists(std::string_view name) {
    struct stat info {};
    return stat(ResolveFileName(name).c_str(), &info) == 0;
}

int ChangeDirectory(std::string_view path) {
    return chdir(std::string(path).c_str()) == 0 ? 0 : errno;
}

namespace {
bool matchesMask(const char* name, const std::string& mask) {
    // Left to fnmatch, "*.*" would miss names without a dot, such as README, and FNM_PERIOD would
    // keep "*" from names beginning with one.
    if (mask == "*.*" || mask == "*") return true;
    // With FNM_PERIOD a leading dot must be written in the mask: ".b*" finds .bashrc, "*rc" does
    // not.
    return fnmatch(mask.c_str(), name, FNM_CASEFOLD | FNM_PERIOD) == 0;
}

bool listed(const dirent& entry, std::uint8_t attribute) {
    const std::string_view name = entry.d_name;
    if (name == "." || name == "..") return false;
    if (name.front() == '.' && !(attribute & SearchAttribute::Hidden)) return false;
    struct stat info {};
    if (stat(entry.d_name, &info) != 0) return false; // gone, or a link to nothing
    if (S_ISREG(info.st_mode)) return true;
    return S_ISDIR(info.st_mode) && (attribute & SearchAttribute::Directory);
}
} // namespace

DirectoryListing ListDirectory(std::string_view mask, std::uint8_t attribute) {
    DirectoryListing listing;
    std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir("."), closedir);
    if (!dir) {
        listing.error = errno;
        return listing;
    }
    const std::string wanted(mask);
    try {
        for (;;) {
            // readdir returns null both at the end and on an error, and only errno tells them
            // apart. It is reset on every pass because the stat in listed() may have left an error
            // there.
            errno = 0;
            const dirent* entry = readdir(dir.get());
            if (entry == nullptr) break;
            if (listed(*entry, attribute) && matchesMask(entry->d_name, wanted))
                listing.names.emplace_back(entry->d_name);
        }
    } catch (const std::bad_alloc&) {
        // Running out of memory takes the same way out as a failed readdir, so a caller never gets
        // part of the names.
        errno = ENOMEM;
    }
    if (errno != 0) {
        listing.error = errno;
        listing.names.clear();
        listing.names.shrink_to_fit();
    }
    return listing;
}

int RenameFile(std::string_view from, std::string_view to) {
    const std::string source = ResolveFileName(from);
    // The target is resolved too, so that renaming onto LOG.TXT replaces an existing log.txt
    // instead of leaving both.
    const std::string target = ResolveFileName(to);
    return std::rename(source.c_str(), target.c_str()) == 0 ? 0 : errno;
}

int RemoveFile(std::string_view name) {
    return std::remove(ResolveFileName(name).c_str()) == 0 ? 0 : errno;
}

void KeepFileMode(std::string_view original, std::string_view replacement) {
    struct stat status {};
    if (::stat(ResolveFileName(original).c_str(), &status) != 0) return;
    const std::string target = ResolveFileName(replacement);
    // The owner first: a change of owner may clear the set-id bits that the mode then restores.
    [[maybe_unused]] const int owned = ::chown(target.c_str(), status.st_uid, status.st_gid);
    // Never a file its owner cannot read: a rewrite that kept mode 000 would hide what it wrote.
    ::chmod(target.c_str(), (status.st_mode & 07777) | S_IRUSR);
}

namespace {
// The regular file `path` as a stream: `flags` for the open, `mode` the same for the stream.
// Empty, with errno set, when it cannot be opened.
detail::FileHandle openStream(const std::string& path, int flags, const char* mode) {
    const int fd = OpenRegularFile(path, flags);
    if (fd < 0) return nullptr;
    // From here the stream owns the descriptor; only when fdopen fails must it be closed by hand,
    // with errno saved because close may change it.
    detail::FileHandle file(fdopen(fd, mode));
    if (!file) {
        const int error = errno;
        ::close(fd);
        errno = error;
    }
    return file;
}
} // namespace

// --- DosTextReader

std::optional<DosTextReader> DosTextReader::open(std::string_view name, ReadErrors errors,
                                                 int* openError) {
    std::string path = ResolveFileName(name);
    detail::FileHandle file = openStream(path, O_RDONLY, "rb");
    if (!file) {
        if (openError != nullptr) *openError = errno;
        return std::nullopt;
    }
    return DosTextReader(std::move(file), std::move(path), errors);
}

std::optional<DosTextReader> DosTextReader::openIfPresent(std::string_view name) {
    int error = 0;
    std::optional<DosTextReader> file = open(name, ReadErrors::Fatal, &error);
    // The open error comes back through the pointer, since errno itself may have changed by now.
    if (!file && error != ENOENT) FatalIoError(error, ResolveFileName(name));
    return file;
}

int DosTextReader::next() {
    // The byte put back goes first, before the tests for the end: it was already counted off left_
    // when it was read, so it is not counted again.
    if (pending_ >= 0) {
        const int c = pending_;
        pending_ = -1;
        return c;
    }
    if (ended_) return EOF;
    // Only 0 is the fixed end; -1 means no limit and never counts down.
    if (left_ == 0) {
        ended_ = true;
        return EOF;
    }
    const int c = std::fgetc(file_.get());
    if (left_ > 0 && c != EOF) --left_;
    if (c == EOF) {
        if (std::ferror(file_.get())) {
            // EIO stands in when errno is 0, as an error number of 0 would read as no error.
            const int error = errno ? errno : EIO;
            if (errors_ == ReadErrors::Fatal) FatalIoError(error, name_);
            error_ = error;
        }
        ended_ = true;
    } else if (c == 26) {
        // Ctrl-Z (26) is not handed out, and ended_ keeps the bytes behind it unread until
        // rewind().
        ended_ = true;
        return EOF;
    }
    return c;
}

void DosTextReader::endAtCurrentSize() {
    struct stat info {};
    // A size of 0 may be a pseudo-file whose size is not known; an empty file ends anyway.
    if (fstat(fileno(file_.get()), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size == 0)
        return;
    const off_t position = ftello(file_.get());
    // With 100 bytes in the file and 30 read, 70 are left. A byte waiting in pending_ is already
    // behind the position and comes on top of these.
    left_ = info.st_size - (position > 0 ? position : 0);
    // A file cut shorter than the position gives a negative number, which next() would take for no
    // limit.
    if (left_ < 0) left_ = 0;
}

void DosTextReader::unget(int c) {
    // There is room for one byte only, so next() must have run since the last unget().
    pending_ = c;
}

bool DosTextReader::atEnd() {
    // Finding the end takes a read; the byte is put back for readLine(). A Ctrl-Z next in line
    // counts as the end.
    const int c = next();
    if (c == EOF) return true;
    unget(c);
    return false;
}

void DosTextReader::rewind() {
    std::rewind(file_.get());
    ended_ = false;
    pending_ = -1;
    error_ = 0;
    // A fixed end is lifted as well; endAtCurrentSize() has to be called again for the new pass.
    left_ = -1;
}

std::string DosTextReader::readLine(std::size_t limit) {
    std::string line;
    // "ab", CR, LF, "cd" gives "ab", then "cd"; CR, CR, LF gives two empty lines. An empty line
    // and the end look alike here, so callers ask atEnd().
    for (int c = next(); c != EOF; c = next()) {
        if (c == '\n') break;
        if (c == '\r') {
            const int after = next();
            if (after != '\n' && after != EOF) unget(after);
            break;
        }
        // With limit 3, "abcdef" gives "abc"; the rest is still read, so that the next call starts
        // at the next line.
        if (line.size() < limit) line.push_back(static_cast<char>(c));
    }
    return line;
}

// --- OutputFile

OutputFile OutputFile::open(std::string_view name, Mode mode) {
    OutputFile out;
    const bool create = mode == Mode::Create;
    out.file_ =
        openStream(ResolveFileName(name), O_WRONLY | O_CREAT | (create ? O_TRUNC : O_APPEND),
                   create ? "wb" : "ab");
    if (!out.file_) out.error_ = errno;
    return out;
}

OutputFile OutputFile::adopt(std::FILE* stream) {
    OutputFile out;
    out.file_.reset(stream);
    return out;
}

bool OutputFile::write(std::string_view bytes) {
    // error_ stays as it was, so the error of a failed open can still be read.
    if (!file_) return false;
    // True may only mean that the bytes are in the stream's buffer; a full disk can show first in
    // flush() or close().
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_.get()) == bytes.size()) return true;
    error_ = errno ? errno : EIO;
    return false;
}

bool OutputFile::flush() {
    if (!file_) return false;
    if (std::fflush(file_.get()) == 0) return true;
    error_ = errno ? errno : EIO;
    return false;
}

bool OutputFile::close() {
    if (!file_) return false;
    // Flushed apart from the close so that the error of the flush is the one kept. The stream is
    // closed even then, and release() keeps the deleter from closing it a second time.
    const bool flushed = std::fflush(file_.get()) == 0;
    if (!flushed) error_ = errno ? errno : EIO;
    const bool closed = std::fclose(file_.release()) == 0;
    if (flushed && !closed) error_ = errno ? errno : EIO;
    return flushed && closed;
}

// --- RecordFile

RecordFile RecordFile::openMode(std::string_view name, std::size_t recordSize, int flags) {
    RecordFile records;
    records.recordSize_ = recordSize;
    // The stream mode must agree with the flags; creating and emptying are done by the open, as
    // "r+b" does neither.
    records.file_ =
        openStream(ResolveFileName(name), flags, (flags & O_ACCMODE) == O_RDONLY ? "rb" : "r+b");
    if (!records.file_) records.error_ = errno;
    return records;
}

RecordFile RecordFile::open(std::string_view name, std::size_t recordSize, bool create) {
    return openMode(name, recordSize, O_RDWR | (create ? O_CREAT : 0));
}

RecordFile RecordFile::create(std::string_view name, std::size_t recordSize) {
    return openMode(name, recordSize, O_RDWR | O_CREAT | O_TRUNC);
}

RecordFile RecordFile::openForReading(std::string_view name, std::size_t recordSize) {
    return openMode(name, recordSize, O_RDONLY);
}

std::size_t RecordFile::count() {
    if (!file_ || fseeko(file_.get(), 0, SEEK_END) != 0) return 0;
    const off_t size = ftello(file_.get());
    // 1050 bytes in records of 100 count as 10. The seek has moved the position to the end, so
    // read() and append() set their own.
    return size < 0 ? 0 : static_cast<std::size_t>(size / static_cast<off_t>(recordSize_));
}

off_t RecordFile::offsetOf(std::size_t index) const {
    // In off_t before the product: a 32-bit size_t would wrap past 4 GB.
    return static_cast<off_t>(index) * static_cast<off_t>(recordSize_);
}

bool RecordFile::read(std::size_t index, void* record) {
    if (!file_) return false;
    // The seek also serves the C rule that a stream needs one between writing and reading.
    if (fseeko(file_.get(), offsetOf(index), SEEK_SET) != 0) {
        error_ = errno;
        return false;
    }
    if (std::fread(record, 1, recordSize_, file_.get()) == recordSize_) return true;
    // A short read at the end of the file leaves error_ alone, so error() separates the end from a
    // failure only if it was 0 before.
    if (std::ferror(file_.get())) error_ = errno ? errno : EIO;
    return false;
}

bool RecordFile::append(const void* record) {
    if (!file_) return false;
    const std::size_t records = count();
    // A partial record at the end is overwritten: with 1050 bytes and records of 100, the new one
    // goes to offset 1000. The flush makes a failed write show for this record, not a later one.
    if (fseeko(file_.get(), offsetOf(records), SEEK_SET) != 0 ||
        std::fwrite(record, 1, recordSize_, file_.get()) != recordSize_ ||
        std::fflush(file_.get()) != 0) {
        error_ = errno ? errno : EIO;
        return false;
    }
    return true;
}

bool RecordFile::sync() {
    if (!file_) return false;
    // The order matters: fsync knows only what the kernel has, so the stream's buffer must reach
    // it first.
    if (std::fflush(file_.get()) == 0 && fsync(fileno(file_.get())) == 0) return true;
    error_ = errno ? errno : EIO;
    return false;
}

bool RecordFile::close() {
    if (!file_) return false;
    // After release() the object counts as not open, even when the close failed, and a second
    // close() returns false.
    const bool ok = std::fclose(file_.release()) == 0;
    if (!ok) error_ = errno;
    return ok;
}

} // namespace vektnc
