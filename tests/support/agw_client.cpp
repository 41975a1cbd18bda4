// SPDX-License-Identifier: GPL-2.0-or-later
#include "agw_client.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vektnc {

// Keeps one loopback TCP connection on which AGW frames are written whole and read back one at a
// time. Bytes read by next() go through reader_, which hands complete frames to queue_, and
// callers take them from its front. A negative fd_ means no connection. close() also empties the
// queue, while a loss noticed inside next() leaves it, so frames that came before the loss can
// still be taken.
AgwClient::~AgwClient() {
    close();
}

bool AgwClient::connect(int port) {
    close();
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0) return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close();
        return false;
    }
    const int one = 1;
    ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    // Half a frame left from an earlier connection would otherwise be joined to the first bytes of
    // this one.
    reader_.reset();
    return true;
}

void AgwClient::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    queue_.clear();
}

bool AgwClient::send(char kind, const std::string& from, const std::string& to,
                     const std::string& data, std::uint8_t pid) {
    if (fd_ < 0) return false;
    std::string wire;
    AppendAgwFrame(wire, kind, from, to, data, pid);
    std::size_t sent = 0;
    while (sent < wire.size()) {
        // A peer that has closed gives an error here, not a SIGPIPE that would end the test
        // program.
        const ssize_t n = ::send(fd_, wire.data() + sent, wire.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            close();
            return false;
        }
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

std::optional<ReceivedAgwFrame> AgwClient::next(int timeoutMs) {
    // Fixed once, so that a frame coming in many small pieces cannot stretch the wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (queue_.empty() && fd_ >= 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // Zero passes: a remainder under a millisecond is cut to 0 and still gets one poll, which
        // does not wait.
        if (left.count() < 0) break;
        pollfd watch{fd_, POLLIN, 0};
        const int ready = ::poll(&watch, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) break;
        std::uint8_t bytes[8192];
        const ssize_t n = ::read(fd_, bytes, sizeof bytes);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ::close(fd_);
            fd_ = -1;
            break;
        }
        const AgwReader::Fault fault = reader_.feed(
            std::span<const std::uint8_t>(bytes, static_cast<std::size_t>(n)),
            [&](const AgwFrame& frame) {
                // Copied into strings of their own, as the buffer lasts only for this pass of the
                // loop.
                queue_.push_back({frame.port, frame.kind, frame.pid, std::string(frame.from),
                                  std::string(frame.to), std::string(frame.text())});
            });
        if (fault != AgwReader::Fault::None) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    if (queue_.empty()) return std::nullopt;
    ReceivedAgwFrame frame = std::move(queue_.front());
    queue_.pop_front();
    return frame;
}

bool IncomingConnect(const std::string& eventText) {
    return eventText.find("CONNECTED To") != std::string::npos;
}

} // namespace vektnc
