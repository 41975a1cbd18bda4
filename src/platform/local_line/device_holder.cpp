// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/local_line/device_holder.h"

#include "platform/filesystem/kernel_files.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <dirent.h>
#include <memory>
#include <string_view>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace vektnc {

namespace {
struct DirectoryClose {
    void operator()(DIR* dir) const { closedir(dir); }
};
using Directory = std::unique_ptr<DIR, DirectoryClose>;

// The number a text starts with (after a sign), as a pid; 0 when it starts with none.
int leadingPid(std::string_view text) {
    int pid = 0;
    if (text.starts_with('+')) text.remove_prefix(1);
    std::from_chars(text.data(), text.data() + text.size(), pid);
    return pid;
}

// The pid of a lock on the file in /proc/locks ("1: FLOCK ADVISORY WRITE 1234 08:02:5678 0 EOF").
int lockHolder(const struct stat& file) {
    char id[64];
    std::snprintf(id, sizeof id, "%02x:%02x:%llu", major(file.st_dev), minor(file.st_dev),
                  static_cast<unsigned long long>(file.st_ino));
    const std::string locks = ReadKernelFile("/proc/locks");
    for (std::size_t at = 0; at < locks.size();) {
        const std::size_t end = std::min(locks.find('\n', at), locks.size());
        const std::string_view line(locks.data() + at, end - at);
        at = end + 1;
        // The fifth field is the pid, the sixth the file (a waiter's line, with "->" in front,
        // has no pid there).
        std::string_view fields[6];
        std::size_t count = 0;
        for (std::size_t from = 0; count < 6;) {
            from = line.find_first_not_of(" \t", from);
            if (from == std::string_view::npos) break;
            const std::size_t to = std::min(line.find_first_of(" \t", from), line.size());
            fields[count++] = line.substr(from, to - from);
            from = to;
        }
        if (count < 6) continue;
        const int pid = leadingPid(fields[4]);
        if (pid != 0 && fields[5] == id && pid != getpid()) return pid;
    }
    return 0;
}

// A process other than this one with a descriptor open on the file.
int openedBy(const struct stat& file) {
    const Directory proc(opendir("/proc"));
    if (!proc) return 0;
    while (dirent* entry = readdir(proc.get())) {
        const int pid = leadingPid(entry->d_name);
        if (pid <= 0 || pid == getpid()) continue;
        const std::string fds = std::string("/proc/") + entry->d_name + "/fd";
        const Directory dir(opendir(fds.c_str()));
        if (!dir) continue;
        while (dirent* fd = readdir(dir.get())) {
            struct stat target {};
            if (fd->d_name[0] != '.' && stat((fds + "/" + fd->d_name).c_str(), &target) == 0 &&
                target.st_rdev == file.st_rdev && S_ISCHR(target.st_mode))
                return pid;
        }
    }
    return 0;
}
} // namespace

std::optional<DeviceHolder> FindDeviceHolder(const std::string& path) {
    struct stat file {};
    if (stat(path.c_str(), &file) != 0) return std::nullopt;
    int pid = lockHolder(file);
    if (pid == 0 && S_ISCHR(file.st_mode)) pid = openedBy(file);
    if (pid == 0) return std::nullopt;
    return DeviceHolder{pid, ProcessName(pid)};
}

std::string ProcessName(int pid) {
    const std::string comm = ReadKernelFile("/proc/" + std::to_string(pid) + "/comm");
    return comm.substr(0, comm.find('\n'));
}

} // namespace vektnc
