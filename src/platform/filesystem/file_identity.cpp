// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/filesystem/file_identity.h"

#include <sys/stat.h>

namespace vektnc {

FileAtName FileNamed(int fd, const std::string& path) {
    struct stat open {};
    if (fstat(fd, &open) != 0) return FileAtName::Same; // nothing known: the file is kept
    struct stat named {};
    // Any failure of stat counts as Removed, not only ENOENT.
    if (stat(path.c_str(), &named) != 0) return FileAtName::Removed;
    // Inode numbers are unique only within one device, so both must agree; a rename over the name
    // brings another inode.
    return named.st_dev == open.st_dev && named.st_ino == open.st_ino ? FileAtName::Same
                                                                      : FileAtName::Replaced;
}

} // namespace vektnc
