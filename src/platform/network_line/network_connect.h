// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The TCP connection to a TNC at another site: the name looked up and each of its addresses
// tried, every step within its time, so that a site that does not answer cannot hold the
// program; the socket non-blocking, without delay for small writes, and watched by keepalive so
// that a site that goes silent is found gone.

#include "platform/line/device_name.h"
#include "platform/line/serial_backend.h"

#include <chrono>

namespace vektnc {

struct NetworkTimeouts {
    int lookupMs = 5000;  // the name
    int connectMs = 5000; // all of its addresses together
    int answerMs = 2000;  // the serial port server's word on its option
};

// An owned socket.
class Socket {
public:
    Socket() = default;
    explicit Socket(int fd) : fd_(fd) {}
    ~Socket();
    Socket(Socket&& other) noexcept : fd_(other.release()) {}
    Socket& operator=(Socket&& other) noexcept;
    int fd() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    int release();

private:
    int fd_ = -1;
};

// No socket when the site cannot be reached: `failure` then has the error number and the
// reason in words ("no such host", "connection refused", "timed out", ...). A descriptor
// `cancelFd` that becomes readable ends the attempt at once (-1: none).
Socket ConnectToSite(const NetworkAddress& address, const NetworkTimeouts& timeouts,
                     OpenFailure& failure, int cancelFd = -1);

// Waits until `fd` has `events` or `cancelFd` becomes readable, at most until `deadline`: the
// events that came, 0 on the time-out or the cancel, -1 on an error (errno).
int WaitFor(int fd, short events, int cancelFd, std::chrono::steady_clock::time_point deadline);

} // namespace vektnc
