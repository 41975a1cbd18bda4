// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// An owned file descriptor, closed when it goes.

#include <unistd.h>
#include <utility>

namespace vektnc::samapi {

class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) close(fd_);
    }
    Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Descriptor& operator=(Descriptor&& other) noexcept {
        std::swap(fd_, other.fd_);
        return *this;
    }

    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    // Gives the descriptor up to the caller.
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

} // namespace vektnc::samapi
