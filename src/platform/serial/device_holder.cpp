/*
 * Tells which other process is using a device, from what the kernel shows under /proc.
 * FindDeviceHolder passes one stat record of the path to two searches: the lock table first, then,
 * for a character device without a lock found, the open descriptors of the running processes. Both
 * skip this process and return pid 0 for no holder.
 */
#include "platform/serial/device_holder.h"

#include "platform/files/kernel_files.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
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

// The pid of a lock on the file in /proc/locks ("1: FLOCK ADVISORY WRITE 1234 08:02:5678 0 EOF").
int lockHolder(const struct stat& file) {
    char id[64];
    // Locks are listed under the filesystem's device and the inode, hence st_dev and not st_rdev:
    // major 8, minor 2, inode 5678 give "08:02:5678".
    std::snprintf(id, sizeof id, "%02x:%02x:%llu", major(file.st_dev), minor(file.st_dev),
                  static_cast<unsigned long long>(file.st_ino));
    const std::string locks = ReadKernelFile("/proc/locks");
    for (std::size_t at = 0; at < locks.size();) {
        const std::size_t end = std::min(locks.find('\n', at), locks.size());
        const std::string line = locks.substr(at, end - at);
        at = end + 1;
        int pid = 0;
        char device[64] = "";
        // A process still waiting for a lock has an extra "->" field, which puts a word where %d
        // expects the pid, so its line is skipped.
        if (std::sscanf(line.c_str(), "%*s %*s %*s %*s %d %63s", &pid, device) == 2 &&
            std::string_view(device) == id && pid != getpid())
            return pid;
    }
    return 0;
}

// A process other than this one with a descriptor open on the file.
int openedBy(const struct stat& file) {
    const Directory proc(opendir("/proc"));
    if (!proc) return 0;
    while (dirent* entry = readdir(proc.get())) {
        // Names that are not numbers, such as "self", give 0 and are passed over.
        const int pid = std::atoi(entry->d_name);
        if (pid <= 0 || pid == getpid()) continue;
        const std::string fds = std::string("/proc/") + entry->d_name + "/fd";
        const Directory dir(opendir(fds.c_str()));
        if (!dir) continue;
        while (dirent* fd = readdir(dir.get())) {
            struct stat target {};
            // stat follows the link to the opened file, and comparing device numbers also matches
            // another node for the same device.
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
    // Without a newline, find gives npos and the whole text is kept.
    return comm.substr(0, comm.find('\n'));
}

} // namespace vektnc
