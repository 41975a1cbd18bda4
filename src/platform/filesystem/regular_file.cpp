// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/filesystem/regular_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vektnc {

// Opens without blocking, checks the open descriptor with fstat, then takes O_NONBLOCK off again
// so that later reads and writes wait as usual. ReadRegularFile builds on this and reads block by
// block up to its limit. Both start a call again when a signal interrupted it.
int OpenRegularFile(const std::string& path, int flags, mode_t mode) {
    int fd = -1;
    do {
        fd = ::open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return -1;
    // What was opened is what is checked: a name checked first could be another file by the
    // time it is opened.
    struct stat status {};
    int error = 0;
    if (fstat(fd, &status) != 0) {
        error = errno;
    } else if (S_ISDIR(status.st_mode)) {
        error = EISDIR;
    } else if (!S_ISREG(status.st_mode)) {
        error = NotRegularFileError;
    } else if (fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        error = errno;
    }
    if (error != 0) {
        ::close(fd);
        // close() may change errno, so the error found earlier is put back after it.
        errno = error;
        return -1;
    }
    return fd;
}

int ReadRegularFile(const std::string& path, std::size_t limit, std::string& text) {
    text.clear();
    const int fd = OpenRegularFile(path, O_RDONLY);
    if (fd < 0) return errno;
    int error = 0;
    char block[4096];
    while (text.size() < limit) {
        const ssize_t got = ::read(fd, block, sizeof block);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) error = errno;
        if (got <= 0) break;
        text.append(block, static_cast<std::size_t>(got));
    }
    ::close(fd);
    // Blocks are added as read, so the text can pass the limit: with a limit of 5000, two full
    // blocks make 8192 bytes, cut to 5000 here.
    if (text.size() > limit) text.resize(limit);
    return error;
}

} // namespace vektnc
