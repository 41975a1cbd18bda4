// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/filesystem/whole_file.h"

#include "platform/filesystem/write_all.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace vektnc {

int WriteWholeFile(const std::string& path, std::string_view text) {
    // The scratch file's name is this process's own: two programs never write the same one.
    const std::string scratch = path + ".new." + std::to_string(::getpid());
    const int fd =
        ::open(scratch.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return errno;
    int error = WriteAll(fd, text);
    if (error == 0 && ::fsync(fd) != 0) error = errno;
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error == 0 && std::rename(scratch.c_str(), path.c_str()) != 0) error = errno;
    if (error != 0) {
        ::unlink(scratch.c_str());
        return error;
    }
    // The rename itself on the disk too.
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    if (const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return 0;
}

} // namespace vektnc
