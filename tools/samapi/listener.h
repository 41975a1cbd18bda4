// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The server's listening socket. Only this user may connect (the socket is 0600), a folder that
// other users could change is refused, and a socket file left by a server that has ended is
// taken over, but never one that a running server answers on or that belongs to someone else.

#include <memory>
#include <string>
#include <sys/types.h>

namespace vektnc::samapi {

class Listener {
public:
    // Nothing, with the reason in `error`, when the socket cannot be made.
    static std::unique_ptr<Listener> open(const std::string& path, std::string& error);
    // Closes the socket and removes its file, unless another server has put its own there since.
    ~Listener();
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    int fd() const { return fd_; }

private:
    Listener(int fd, std::string path, dev_t device, ino_t inode)
        : fd_(fd), path_(std::move(path)), device_(device), inode_(inode) {}

    int fd_;
    std::string path_;
    dev_t device_;
    ino_t inode_;
};

} // namespace vektnc::samapi
