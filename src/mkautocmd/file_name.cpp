// SPDX-License-Identifier: GPL-2.0-or-later
#include "file_name.h"

#include <cerrno>
#include <dirent.h>
#include <memory>
#include <strings.h>

namespace vektnc::mkautocmd {

// Scans the current directory for the first entry matching a name in any case.
FileSearch FindFileIgnoringCase(std::string_view name) {
    const std::string wanted(name);
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir("."), closedir);
    if (!dir) return {std::nullopt, errno};
    // readdir returns null both at the end and on failure; only errno tells them apart.
    errno = 0;
    while (const dirent* entry = readdir(dir.get())) {
        if (strcasecmp(entry->d_name, wanted.c_str()) == 0) return {std::string(entry->d_name)};
    }
    return {std::nullopt, errno};
}

} // namespace vektnc::mkautocmd
