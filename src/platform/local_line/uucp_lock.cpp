// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/local_line/uucp_lock.h"

#include "platform/filesystem/regular_file.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace vektnc {

namespace {
// The PID a lock file holds; 0 when it holds none that can be read (the HDB form, and the
// spaces and line end around the number that writers put there).
int lockFilePid(const std::string& file, bool* there) {
    std::string text;
    const int error = ReadRegularFile(file, 64, text);
    *there = error != ENOENT;
    if (error != 0) return 0;
    char* end = nullptr;
    const long pid = std::strtol(text.c_str(), &end, 10);
    while (end != nullptr && (*end == ' ' || *end == '\n')) ++end;
    return end != nullptr && *end == '\0' && pid > 0 && pid <= 0x3fffffff ? static_cast<int>(pid)
                                                                          : 0;
}

bool processLives(int pid) {
    return ::kill(pid, 0) == 0 || errno == EPERM;
}

// The holder of `file`; none when it is not there or its process has ended.
std::optional<UucpHolder> holderOf(const std::string& file) {
    bool there = false;
    const int pid = lockFilePid(file, &there);
    if (!there || (pid != 0 && !processLives(pid))) return std::nullopt;
    return UucpHolder{pid, file};
}

// Makes the lock file with this process's PID; false with errno when it cannot.
bool makeLockFile(const std::string& file) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    // Readable by every program that looks for the holder, whatever the umask.
    ::fchmod(fd, 0644);
    char text[16];
    const int length = std::snprintf(text, sizeof text, "%10d\n", static_cast<int>(::getpid()));
    const bool written = ::write(fd, text, static_cast<std::size_t>(length)) == length;
    const int error = errno;
    ::close(fd);
    if (!written) {
        ::unlink(file.c_str());
        errno = error;
    }
    return written;
}
} // namespace

std::string UucpLockFile(const std::string& directory, const std::string& devicePath) {
    std::string name = devicePath.starts_with("/dev/") ? devicePath.substr(5) : devicePath;
    if (name.starts_with('/')) name.erase(0, 1);
    for (char& c : name)
        if (c == '/') c = '_';
    return directory + "/LCK.." + name;
}

std::optional<UucpHolder> UucpLockHolder(const std::string& directory,
                                         const std::string& devicePath) {
    return holderOf(UucpLockFile(directory, devicePath));
}

std::optional<UucpLock> UucpLock::take(const std::string& directory, const std::string& devicePath,
                                       UucpHolder* holder) {
    const std::string file = UucpLockFile(directory, devicePath);
    // A stale file is removed and the lock made again; a few rounds, since another program may
    // be doing the same.
    for (int round = 0; round < 3; ++round) {
        if (makeLockFile(file)) return UucpLock(file);
        if (errno != EEXIST) {
            // No file of our own can be made here; another's still counts.
            if (auto other = holderOf(file)) {
                if (holder != nullptr) *holder = *other;
                return std::nullopt;
            }
            return UucpLock(std::string());
        }
        if (auto other = holderOf(file)) {
            if (holder != nullptr) *holder = *other;
            return std::nullopt;
        }
        ::unlink(file.c_str());
    }
    if (holder != nullptr) *holder = UucpHolder{0, file};
    return std::nullopt;
}

UucpLock::UucpLock(UucpLock&& other) noexcept : file_(std::exchange(other.file_, {})) {}

UucpLock& UucpLock::operator=(UucpLock&& other) noexcept {
    if (this != &other) {
        release();
        file_ = std::exchange(other.file_, {});
    }
    return *this;
}

UucpLock::~UucpLock() {
    release();
}

void UucpLock::release() {
    if (file_.empty()) return;
    bool there = false;
    // Only our own: a file that another program put in its place after it was lost stays.
    if (lockFilePid(file_, &there) == ::getpid()) ::unlink(file_.c_str());
    file_.clear();
}

} // namespace vektnc
