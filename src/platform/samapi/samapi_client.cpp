// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/samapi/samapi_client.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace vektnc::samapi {

namespace {

using Clock = std::chrono::steady_clock;

// One connection to the server with a deadline for everything done on it.
class Connection {
public:
    // Either ends with a connected socket whose peer has been checked, or with fd_ at -1, which
    // callers see through isOpen. The deadline is fixed before connecting and shared by all later
    // steps: of 1000 ms, 300 spent connecting leave 700 for the call and its answer.
    Connection(int multiplex, std::chrono::milliseconds timeout)
        : deadline_(Clock::now() + timeout) {
        fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd_ < 0) return;
        if (!connectTo(SocketPath(multiplex)) || !peerIsThisUser()) closeFd();
    }
    ~Connection() { closeFd(); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    bool isOpen() const { return fd_ >= 0; }

    bool send(const std::uint8_t* bytes, std::size_t size) {
        // The cast is harmless because transfer writes into the buffer only when the direction is
        // POLLIN.
        return transfer(const_cast<std::uint8_t*>(bytes), size, POLLOUT);
    }
    bool receive(std::uint8_t* bytes, std::size_t size) { return transfer(bytes, size, POLLIN); }

private:
    bool connectTo(const std::string& path) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The terminating zero must fit too, so a path exactly as long as sun_path is refused
        // instead of being cut to a different name.
        if (path.size() >= sizeof address.sun_path) return false;
        std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
        for (;;) {
            if (connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
                return true;
            if (errno == EINTR) continue;
            // A full listen queue: a Unix socket cannot be polled for that, so try again shortly.
            if (errno != EAGAIN || remainingMs() == 0) return false;
            // With no descriptors poll merely sleeps, here 2 ms or whatever less is left.
            poll(nullptr, 0, std::min(remainingMs(), 2));
        }
    }

    bool peerIsThisUser() const {
        // The kernel supplies these credentials, so the server cannot claim another user's id in
        // what it sends.
        ucred peer{};
        socklen_t size = sizeof peer;
        if (getsockopt(fd_, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0) return false;
        return peer.uid == geteuid();
    }

    int remainingMs() const {
        // Rounded up, so that 0.4 ms left becomes 1; rounding down would give 0 and end the wait
        // early.
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(deadline_ - Clock::now()).count();
        return left > 0 ? static_cast<int>(left) : 0;
    }

    // Sends (POLLOUT) or receives (POLLIN) all the bytes before the deadline.
    bool transfer(std::uint8_t* bytes, std::size_t size, short direction) {
        while (size > 0) {
            // A stream may move fewer bytes than asked, so a 164-byte reply can come as 100 and
            // then 64. MSG_NOSIGNAL turns a closed peer into an error return; otherwise SIGPIPE
            // could end the program.
            const ssize_t n = direction == POLLOUT ? ::send(fd_, bytes, size, MSG_NOSIGNAL)
                                                   : ::recv(fd_, bytes, size, 0);
            if (n > 0) {
                bytes += n;
                size -= static_cast<std::size_t>(n);
            } else if (n < 0 && errno == EINTR) {
                continue;
            } else if (n < 0 && errno == EAGAIN) {
                if (!wait(direction)) return false;
            } else {
                return false; // an error, or the server closed the connection
            }
        }
        return true;
    }

    bool wait(short events) {
        for (;;) {
            const int ms = remainingMs();
            if (ms == 0) return false;
            pollfd p{fd_, events, 0};
            const int n = poll(&p, 1, ms);
            // Also true for a hang-up or an error on the socket, which the next send or recv then
            // reports.
            if (n > 0) return true;
            if (n < 0 && errno != EINTR) return false;
        }
    }

    void closeFd() {
        if (fd_ >= 0) close(fd_);
        // The constructor may close the socket before the destructor runs; -1 keeps the second
        // call from closing a descriptor number reused since.
        fd_ = -1;
    }

    int fd_ = -1;
    Clock::time_point deadline_;
};

} // namespace

bool Installed(int multiplex, std::chrono::milliseconds timeout) {
    Connection connection(multiplex, timeout);
    std::uint8_t answer = 0;
    return connection.isOpen() && connection.send(&InstallCheck, 1) &&
           connection.receive(&answer, 1) && answer == InstalledAnswer;
}

std::optional<Reply> Lookup(int multiplex, const Request& request,
                            std::chrono::milliseconds timeout) {
    Connection connection(multiplex, timeout);
    std::uint8_t call[1 + RequestSize];
    call[0] = LookupCall;
    std::memcpy(call + 1, request.data(), RequestSize);
    Reply reply{};
    // A reply cut short is dropped whole. The status byte is not examined here, so a NotFound
    // answer still comes back as a Reply.
    if (!connection.isOpen() || !connection.send(call, sizeof call) ||
        !connection.receive(reply.data(), reply.size()))
        return std::nullopt;
    return reply;
}

} // namespace vektnc::samapi
