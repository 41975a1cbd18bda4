// SPDX-License-Identifier: GPL-2.0-or-later
#include "listener.h"

#include "descriptor.h"

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace vektnc::samapi {

namespace {

// Opens the server's Unix-domain socket and takes its file away again at the end. open() builds
// the address, has the folder checked, then has an old socket file cleared, and only then binds,
// because bind() fails on a name that exists. The device and inode read after listen() go into the
// object, and the destructor compares them to tell its own file from a later one at the same path.
// A step that fails leaves its reason in `error`.
bool folderIsSafe(const std::string& path, std::string& error) {
    const auto slash = path.rfind('/');
    const std::string folder = slash == 0 ? "/" : path.substr(0, slash);
    struct stat info {};
    if (stat(folder.c_str(), &info) != 0) {
        error = folder + ": " + std::strerror(errno);
        return false;
    }
    // In a sticky folder only a file's owner, the folder's owner or root may rename or remove it,
    // so mode 1777 passes while 0775 is refused.
    const bool othersMayChange =
        (info.st_mode & (S_IWGRP | S_IWOTH)) != 0 && (info.st_mode & S_ISVTX) == 0;
    if (!S_ISDIR(info.st_mode) || othersMayChange ||
        (info.st_uid != geteuid() && info.st_uid != 0)) {
        error = folder + ": other users could replace the socket in this folder";
        return false;
    }
    return true;
}

// Removes a socket file that no server answers on any more.
bool clearStale(const std::string& path, const sockaddr_un& address, std::string& error) {
    struct stat info {};
    // lstat() looks at the name itself, so a symbolic link is refused below as no socket, whatever
    // it points to.
    if (lstat(path.c_str(), &info) != 0) return true;
    if (!S_ISSOCK(info.st_mode)) {
        error = path + ": exists and is not a socket";
        return false;
    }
    if (info.st_uid != geteuid()) {
        error = path + ": belongs to another user";
        return false;
    }
    const Descriptor probe(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (probe &&
        connect(probe.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
        error = path + ": another server answers on this socket";
        return false;
    }
    unlink(path.c_str());
    return true;
}

} // namespace

std::unique_ptr<Listener> Listener::open(const std::string& path, std::string& error) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The terminating null must fit too: with the 108 bytes of Linux, 107 characters are the most.
    if (path.size() >= sizeof address.sun_path) {
        error = path + ": the name is too long for a socket";
        return nullptr;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    if (!folderIsSafe(path, error) || !clearStale(path, address, error)) return nullptr;

    Descriptor socketFd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!socketFd) {
        error = std::string("socket: ") + std::strerror(errno);
        return nullptr;
    }
    // The file is made 0600 from the start, so that there is no moment when others may connect.
    const mode_t mask = umask(0177);
    // The mask is process-wide, so it is put back right after bind(), before the failure return as
    // well.
    const int bound =
        bind(socketFd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address);
    const int bindError = errno;
    umask(mask);
    if (bound != 0) {
        error = path + ": " + std::strerror(bindError);
        return nullptr;
    }
    struct stat info {};
    // From here on bind() has made the file, so a failure has to remove it.
    if (listen(socketFd.get(), 64) != 0 || lstat(path.c_str(), &info) != 0) {
        error = path + ": " + std::strerror(errno);
        unlink(path.c_str());
        return nullptr;
    }
    return std::unique_ptr<Listener>(
        new Listener(socketFd.release(), path, info.st_dev, info.st_ino));
}

Listener::~Listener() {
    struct stat info {};
    if (lstat(path_.c_str(), &info) == 0 && info.st_dev == device_ && info.st_ino == inode_)
        unlink(path_.c_str());
    close(fd_);
}

} // namespace vektnc::samapi
