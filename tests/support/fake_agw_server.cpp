// SPDX-License-Identifier: GPL-2.0-or-later
#include "fake_agw_server.h"

#include <arpa/inet.h>
#include <chrono>
#include <cstdlib>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vektnc {

// Listens on a loopback port and hands each accepted socket to the test's function on one
// background thread. The port is left 0 for bind, so the system picks a free one and getsockname
// tells which. Listening starts before the thread, so a client may connect as soon as the
// constructor returns. Connections are served one after another.
FakeAgwServer::FakeAgwServer(Serve serve) : serve_(std::move(serve)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(listener_, 4) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        std::abort();
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { run(); });
}

FakeAgwServer::~FakeAgwServer() {
    // The order matters: the thread polls the listener until it sees stop_, so the socket is
    // closed only after the join. The join waits for a serve function still running.
    stop_ = true;
    thread_.join();
    ::close(listener_);
}

void FakeAgwServer::run() {
    while (!stop_) {
        pollfd watch{listener_, POLLIN, 0};
        // The short wait lets the loop look at stop_ about every 20 ms.
        if (::poll(&watch, 1, 20) <= 0) continue;
        const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        ++connections_;
        serve_(fd, stop_);
        ::close(fd);
    }
}

std::string ReadSome(int fd, std::size_t count, const std::atomic<bool>& stop, int timeoutMs) {
    std::string bytes;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (bytes.size() < count && !stop && std::chrono::steady_clock::now() < deadline) {
        pollfd watch{fd, POLLIN, 0};
        if (::poll(&watch, 1, 20) <= 0) continue;
        char buffer[4096];
        // Asks for no more than is missing, so bytes beyond count stay in the socket for the next
        // read.
        const ssize_t n = ::read(fd, buffer, std::min(sizeof buffer, count - bytes.size()));
        if (n <= 0) break;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    return bytes;
}

void WriteAll(int fd, const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return;
        sent += static_cast<std::size_t>(n);
    }
}

} // namespace vektnc
