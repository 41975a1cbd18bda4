// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/filesystem/line_file.h"

#include "platform/filesystem/files.h"
#include "platform/filesystem/regular_file.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace vektnc {

// Lines gather in pending_ with their end offsets in ends_; flush() first makes sure that the
// descriptor still belongs to the name, then writes the batch and, when it falls short, cuts the
// file back to a line end. size_ carries the file's length from one flush to the next and is the
// base of that cut, so the code that puts a descriptor in place sets it too. Move assignment and
// destruction go through close(), which flushes first.
LineFile LineFile::open(std::string_view name, Mode mode) {
    LineFile file;
    file.path_ = ResolveFileName(name);
    file.fd_ = OpenRegularFile(file.path_,
                               O_WRONLY | O_CREAT | (mode == Mode::Create ? O_TRUNC : O_APPEND));
    if (file.fd_ < 0) {
        file.error_ = errno;
        return file;
    }
    struct stat status {};
    if (fstat(file.fd_, &status) == 0) file.size_ = status.st_size;
    return file;
}

LineFile LineFile::onDescriptor(int fd) {
    LineFile file;
    file.fd_ = fd;
    file.owned_ = false;
    struct stat status {};
    if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
        // Appending writes land at the end whatever the offset is, so there the length counts;
        // otherwise writing goes on from the offset, say 100 in a file of 300 bytes.
        const bool appends = (fcntl(fd, F_GETFL) & O_APPEND) != 0;
        file.size_ = appends ? status.st_size : lseek(fd, 0, SEEK_CUR);
    }
    return file;
}

// The source is left with -1, so its destructor's close() does nothing to the descriptor now held
// here.
LineFile::LineFile(LineFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), owned_(other.owned_), error_(other.error_),
      path_(std::move(other.path_)), reopened_(other.reopened_), size_(other.size_),
      pending_(std::move(other.pending_)), ends_(std::move(other.ends_)) {}

LineFile& LineFile::operator=(LineFile&& other) noexcept {
    if (this != &other) {
        // Lines still kept here belong to the old file and must go out before its descriptor is
        // replaced.
        close();
        fd_ = std::exchange(other.fd_, -1);
        owned_ = other.owned_;
        error_ = other.error_;
        path_ = std::move(other.path_);
        reopened_ = other.reopened_;
        size_ = other.size_;
        pending_ = std::move(other.pending_);
        ends_ = std::move(other.ends_);
    }
    return *this;
}

LineFile::~LineFile() {
    close();
}

bool LineFile::followName() {
    if (!owned_) return true; // a descriptor handed over (standard output) has no name to follow
    const FileAtName at = FileNamed(fd_, path_);
    if (at == FileAtName::Same) return true;
    const int fd = OpenRegularFile(path_, O_WRONLY | O_CREAT | O_APPEND);
    if (fd < 0) {
        error_ = errno;
        return false;
    }
    struct stat status {};
    // Later cuts count from the end of the file now open, not from the old one's length.
    size_ = fstat(fd, &status) == 0 ? status.st_size : 0;
    ::close(std::exchange(fd_, fd));
    reopened_ = at;
    return true;
}

bool LineFile::write(std::string_view bytes) {
    if (fd_ < 0) return false;
    pending_.append(bytes);
    ends_.push_back(pending_.size());
    // A flood would otherwise keep a whole batch window of lines in memory.
    return pending_.size() < MaxPendingBytes || flush();
}

bool LineFile::flush() {
    if (fd_ < 0) return false;
    // With nothing kept the name is not looked at, so a replaced file is noticed by the next flush
    // that has lines.
    if (pending_.empty()) return true;
    if (!followName()) return false;
    std::size_t done = 0;
    while (done < pending_.size()) {
        const ssize_t put = ::write(fd_, pending_.data() + done, pending_.size() - done);
        if (put > 0) {
            done += static_cast<std::size_t>(put);
        } else if (put < 0 && errno == EINTR) {
            continue;
        } else {
            // A write that takes nothing sets no errno, so ENOSPC is recorded for it.
            error_ = put < 0 ? errno : ENOSPC;
            break;
        }
    }
    const bool whole = done == pending_.size();
    if (!whole) {
        // Back to the end of the last line that went out whole.
        const auto last = std::upper_bound(ends_.begin(), ends_.end(), done);
        // With lines ending at 10, 25 and 40 and 30 bytes out, upper_bound finds 40 and the cut
        // goes to 25; with 7 bytes out no line went whole and it goes to 0.
        done = last == ends_.begin() ? 0 : *(last - 1);
        if (ftruncate(fd_, static_cast<off_t>(size_ + static_cast<long long>(done))) != 0 &&
            error_ == 0)
            error_ = errno;
    }
    size_ += static_cast<long long>(done);
    pending_.clear();
    ends_.clear();
    return whole;
}

bool LineFile::close() {
    if (fd_ < 0) return false;
    const bool flushed = flush();
    const bool closed = !owned_ || ::close(fd_) == 0;
    // After a failed flush error_ already holds the reason, and the close must not replace it.
    if (flushed && !closed) error_ = errno;
    fd_ = -1;
    return flushed && closed;
}

} // namespace vektnc
