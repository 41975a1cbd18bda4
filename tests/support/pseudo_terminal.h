// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The far end of a serial line for the tests: the master side of a pseudo-terminal, whose slave
// the driver opens as its device.

#include "test_time.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <string_view>
#include <unistd.h>

namespace vektnc {

class PseudoTerminal {
public:
    PseudoTerminal() {
        master_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) std::abort();
        slavePath_ = ptsname(master_);
    }
    ~PseudoTerminal() { closeMaster(); }
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    int master() const { return master_; }
    const std::string& slavePath() const { return slavePath_; }
    // The device goes away: the driver's side is hung up.
    void closeMaster() {
        if (master_ >= 0) ::close(master_);
        master_ = -1;
    }

    // Writes everything, waiting while the line is full.
    void write(std::string_view bytes) const {
        while (!bytes.empty()) {
            const ssize_t put = ::write(master_, bytes.data(), bytes.size());
            if (put > 0) {
                bytes.remove_prefix(static_cast<std::size_t>(put));
            } else if (put < 0 && errno == EAGAIN) {
                pollfd out{master_, POLLOUT, 0};
                ::poll(&out, 1, 100);
            } else {
                return;
            }
        }
    }

    // What arrives until `count` bytes are there or nothing comes for `quietMs` (scaled).
    std::string read(std::size_t count, int quietMs = 3000) const {
        std::string got;
        char buffer[4096];
        while (got.size() < count) {
            pollfd in{master_, POLLIN, 0};
            if (::poll(&in, 1, ScaledMs(quietMs)) <= 0) break;
            const ssize_t n = ::read(master_, buffer, sizeof buffer);
            if (n <= 0) break;
            got.append(buffer, static_cast<std::size_t>(n));
        }
        return got;
    }

private:
    int master_ = -1;
    std::string slavePath_;
};

} // namespace vektnc
