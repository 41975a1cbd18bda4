/*
 * Finds which other process is using a file or device, from what Linux shows under /proc. The lock
 * table is searched first; if it names nobody and the path is a character device, the open
 * descriptors of the running processes are searched. The first process found is returned with its
 * command name, and nothing is returned when the path cannot be examined or no holder is seen.
 */
#include "platform/device_holder.h"

#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace vektnc {

namespace {
std::string commandName(int pid) {
    std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    std::getline(comm, name);
    return name;
}

// The pid of a lock on the file in /proc/locks ("1: FLOCK ADVISORY WRITE 1234 08:02:5678 0 EOF").
int lockHolder(const struct stat& file) {
    char id[64];
    // Written the way the kernel does, to be compared as text: major 8, minor 2, inode 5678 gives
    // "08:02:5678".
    std::snprintf(id, sizeof id, "%02x:%02x:%lu", major(file.st_dev), minor(file.st_dev),
                  static_cast<unsigned long>(file.st_ino));
    std::ifstream locks("/proc/locks");
    for (std::string line; std::getline(locks, line);) {
        std::istringstream fields(line);
        std::string number, kind, mode, access, device;
        int pid = 0;
        // A process still waiting for a lock has "->" after the number; that shifts the fields,
        // the pid fails to parse and the line is passed over.
        if (fields >> number >> kind >> mode >> access >> pid >> device && device == id &&
            pid != getpid())
            return pid;
    }
    return 0;
}

// A process other than this one with a descriptor open on the file.
int openedBy(const struct stat& file) {
    DIR* proc = opendir("/proc");
    if (proc == nullptr) return 0;
    int found = 0;
    while (dirent* entry = readdir(proc)) {
        const int pid = std::atoi(entry->d_name);
        // atoi gives 0 for entries that are not processes, such as "self".
        if (pid <= 0 || pid == getpid()) continue;
        const std::string fds = std::string("/proc/") + entry->d_name + "/fd";
        DIR* dir = opendir(fds.c_str());
        // The descriptors of another user's process may not be readable; such a process is
        // skipped.
        if (dir == nullptr) continue;
        while (dirent* fd = readdir(dir)) {
            struct stat target {};
            // stat follows the link to the open file. Comparing device numbers finds the device
            // under another path too, and the type test keeps out block devices, which are
            // numbered separately.
            if (fd->d_name[0] != '.' && stat((fds + "/" + fd->d_name).c_str(), &target) == 0 &&
                target.st_rdev == file.st_rdev && S_ISCHR(target.st_mode)) {
                found = pid;
                break;
            }
        }
        closedir(dir);
        if (found != 0) break;
    }
    closedir(proc);
    return found;
}
} // namespace

std::optional<DeviceHolder> deviceHolder(const std::string& path) {
    struct stat file {};
    if (stat(path.c_str(), &file) != 0) return std::nullopt;
    int pid = lockHolder(file);
    if (pid == 0 && S_ISCHR(file.st_mode)) pid = openedBy(file);
    if (pid == 0) return std::nullopt;
    return DeviceHolder{pid, commandName(pid)};
}

} // namespace vektnc
