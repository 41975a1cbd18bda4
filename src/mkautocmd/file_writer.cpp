// SPDX-License-Identifier: GPL-2.0-or-later
#include "file_writer.h"

#include <array>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vektnc::mkautocmd {

namespace {

class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    bool isOpen() const { return fd_ >= 0; }
    // Closes now; 0 or the error number (a deferred write error shows here on some systems).
    int close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0 ? 0 : errno;
    }

private:
    int fd_;
};

// Ctrl-C and the like wait while the file is being replaced, so that no stray new file is left
// behind; they take effect when the object goes.
class EndSignalsHeld {
public:
    EndSignalsHeld() {
        sigset_t held;
        sigemptyset(&held);
        for (const int signal : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGTSTP})
            sigaddset(&held, signal);
        sigprocmask(SIG_BLOCK, &held, &previous_);
    }
    ~EndSignalsHeld() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }
    EndSignalsHeld(const EndSignalsHeld&) = delete;
    EndSignalsHeld& operator=(const EndSignalsHeld&) = delete;

private:
    sigset_t previous_;
};

int writeBytes(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

int syncAndClose(Descriptor& file) {
    if (::fsync(file.get()) != 0 && errno != EINVAL) return errno;
    return file.close();
}

mode_t newFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

std::string directoryOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// A hidden name beside the file, completed by mkostemp.
std::string temporaryPatternFor(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    return directoryOf(path) + "/." + base + ".XXXXXX";
}

// Makes the rename itself lasting; file systems that cannot sync a directory say so, which
// changes nothing about the file.
void syncDirectory(const std::string& directory) {
    Descriptor dir(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.isOpen()) ::fsync(dir.get());
}

int writeInPlace(Descriptor& file, std::string_view bytes) {
    if (const int error = writeBytes(file.get(), bytes)) return error;
    if (::ftruncate(file.get(), static_cast<off_t>(bytes.size())) != 0 && errno != EINVAL) {
        return errno;
    }
    return syncAndClose(file);
}

} // namespace

int WriteWholeFile(const std::string& name, std::string_view bytes) {
    std::string target = name;
    struct stat link {};
    if (::lstat(name.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        std::array<char, PATH_MAX> resolved{};
        if (::realpath(name.c_str(), resolved.data()) == nullptr) return errno;
        target = resolved.data();
    }
    struct stat old {};
    const bool replacing = ::stat(target.c_str(), &old) == 0;
    if (!replacing && errno != ENOENT) return errno;
    // An existing file must itself be writable: a write-protected file stays as it is, although
    // the directory would let it be replaced.
    Descriptor existing(
        replacing ? ::open(target.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC) : -1);
    if (replacing && !existing.isOpen()) return errno;

    const EndSignalsHeld held;
    std::string temporary = temporaryPatternFor(target);
    Descriptor fresh(::mkostemp(temporary.data(), O_CLOEXEC));
    if (!fresh.isOpen()) {
        const int error = errno;
        return replacing ? writeInPlace(existing, bytes) : error;
    }
    // File systems without Unix modes (FAT) refuse the change; their files all carry the mode
    // the file system was mounted with.
    // The old file's mode, but never one its owner cannot read (a write-only file).
    ::fchmod(fresh.get(), replacing ? ((old.st_mode & 07777) | S_IRUSR) : newFileMode());
    int error = writeBytes(fresh.get(), bytes);
    if (error == 0) error = syncAndClose(fresh);
    if (error == 0 && ::rename(temporary.c_str(), target.c_str()) != 0) error = errno;
    if (error != 0) {
        ::unlink(temporary.c_str());
        return error;
    }
    syncDirectory(directoryOf(target));
    return 0;
}

} // namespace vektnc::mkautocmd
