/*
 * Reads at most `limit` bytes of a regular file, checking the type on the open descriptor so that
 * the file checked is the file read.
 */
#include "platform/serial/small_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vektnc {

int ReadSmallFile(const std::string& path, std::size_t limit, std::string& text) {
    text.clear();
    // O_NONBLOCK lets the open of a FIFO without a writer return at once; O_NOCTTY keeps a
    // terminal from becoming the controlling one.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return errno;
    struct stat file {};
    int error = ::fstat(fd, &file) != 0  ? errno
                : S_ISDIR(file.st_mode)  ? EISDIR
                : !S_ISREG(file.st_mode) ? ENXIO
                                         : 0;
    char block[4096];
    while (error == 0 && text.size() < limit) {
        const ssize_t got = ::read(fd, block, sizeof block);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) error = errno;
        if (got <= 0) break;
        text.append(block, static_cast<std::size_t>(got));
    }
    ::close(fd);
    // Whole blocks are appended, so the last may overshoot the limit.
    if (text.size() > limit) text.resize(limit);
    return error;
}

} // namespace vektnc
