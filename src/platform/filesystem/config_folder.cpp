// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/filesystem/config_folder.h"

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>

namespace vektnc {

std::string ConfigFolderPath() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is not one, and counts as unset.
    if (config != nullptr && config[0] == '/') return std::string(config) + "/vektnc";
    const char* home = std::getenv("HOME");
    // An empty HOME counts as unset, or the folder would land in the root as /.config/vektnc.
    if (home != nullptr && home[0] != '\0') return std::string(home) + "/.config/vektnc";
    return {};
}

int MakeFolders(const std::string& path) {
    // Cuts the path at each slash and at its end: /a/b makes /a, then /a/b. Starting at 1 passes
    // over a leading slash.
    for (std::size_t at = 1; at <= path.size(); ++at) {
        if (at < path.size() && path[at] != '/') continue;
        const std::string folder = path.substr(0, at);
        if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return errno;
    }
    // EEXIST also comes for a plain file, so the end of the path is checked to be a folder.
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return errno;
    return S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
}

} // namespace vektnc
