// SPDX-License-Identifier: GPL-2.0-or-later
#include "byte_source.h"

#include "descriptor.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace vektnc::samapi {

namespace {

class FileSource : public ByteSource {
public:
    FileSource(Descriptor fd, std::string path) : fd_(std::move(fd)), path_(std::move(path)) {}

    // One successful system call per read, so `got` may be less than `size` before the end of the
    // file; callers go on until it is 0. On failure `got` is left as it was.
    bool read(char* into, std::size_t size, std::size_t& got, std::string& error) override {
        for (;;) {
            const ssize_t n = ::read(fd_.get(), into, size);
            if (n >= 0) {
                got = static_cast<std::size_t>(n);
                return true;
            }
            // A signal that arrives before any byte was read is no fault of the file, so the read
            // is simply repeated.
            if (errno != EINTR) {
                error = path_ + ": " + std::generic_category().message(errno);
                return false;
            }
        }
    }

private:
    Descriptor fd_;
    std::string path_;
};

// Only asked about files already found not to be regular, hence the catch-all at the end.
const char* kindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    return "not a plain file";
}

} // namespace

Descriptor OpenRegular(const std::string& path, std::time_t& modified, std::string& error) {
    // Without O_NONBLOCK, opening a FIFO that has no writer would hang before its type could be
    // checked. The type is then taken from the descriptor, so it belongs to the very file that was
    // opened.
    Descriptor fd(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat info {};
    if (!fd || fstat(fd.get(), &info) != 0) {
        error = path + ": " + std::strerror(errno);
        return Descriptor();
    }
    if (!S_ISREG(info.st_mode)) {
        error = path + ": not a regular file (" + kindOf(info.st_mode) + ")";
        return Descriptor();
    }
    // Read as any file from here on: the flag only kept the open from waiting.
    fcntl(fd.get(), F_SETFL, fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
    // Set on success only; after a refusal the caller's value is unchanged.
    modified = info.st_mtime;
    return fd;
}

std::unique_ptr<ByteSource> OpenRegularFile(const std::string& path, std::time_t& modified,
                                            std::string& error) {
    Descriptor fd = OpenRegular(path, modified, error);
    if (!fd) return nullptr;
    // Merely a hint to read ahead (length 0 means up to the end), so its result is not looked at.
    posix_fadvise(fd.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
    return std::make_unique<FileSource>(std::move(fd), path);
}

} // namespace vektnc::samapi
