#include "uls_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace vektnc::samapi {

std::unique_ptr<UlsFile> UlsFile::open(const std::string& path, std::string& error) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = path + ": " + std::strerror(errno);
        return nullptr;
    }
    posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    return std::unique_ptr<UlsFile>(new UlsFile(fd, path));
}

UlsFile::~UlsFile() {
    close(fd_);
}

// Moves the unread bytes to the front and reads more after them; false when nothing was added.
bool UlsFile::fill() {
    std::memmove(buffer_.get(), buffer_.get() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
    if (eof_) return false;
    for (;;) {
        const ssize_t n = read(fd_, buffer_.get() + end_, BufferSize - end_);
        if (n > 0) {
            end_ += static_cast<std::size_t>(n);
            return true;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) error_ = path_ + ": " + std::strerror(errno);
        eof_ = true;
        return false;
    }
}

bool UlsFile::next(Line& line) {
    line = Line{};
    std::size_t scanned = begin_;
    for (;;) {
        const auto* newline =
            static_cast<const char*>(std::memchr(buffer_.get() + scanned, '\n', end_ - scanned));
        const bool atEnd = newline == nullptr && eof_;
        if (newline != nullptr || atEnd) {
            if (atEnd && begin_ == end_ && !line.tooLong) return false;
            const char* stop = newline != nullptr ? newline : buffer_.get() + end_;
            std::string_view text(buffer_.get() + begin_,
                                  static_cast<std::size_t>(stop - (buffer_.get() + begin_)));
            if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
            if (text.size() > MaxLine) line.tooLong = true;
            if (!line.tooLong) line.text = text;
            line.number = ++number_;
            line.ended = newline != nullptr;
            begin_ = static_cast<std::size_t>(stop - buffer_.get()) + (newline != nullptr);
            return true;
        }
        // Far too long for a record: drop what there is of it and look for its end.
        if (end_ - begin_ > MaxLine) {
            line.tooLong = true;
            begin_ = end_;
        }
        scanned = end_ - begin_; // where the unread bytes end once fill() moved them to the front
        if (!fill() && !error_.empty()) return false;
    }
}

} // namespace vektnc::samapi
