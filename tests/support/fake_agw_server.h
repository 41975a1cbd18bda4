// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A peer on a loopback TCP port for the tests of the software TNC's connection: each connection
// it takes is served by the test's function on the server's own thread (a fake modem, a peer
// that is none, one that says nothing), then closed.

#include <atomic>
#include <functional>
#include <string>
#include <thread>

namespace vektnc {

class FakeAgwServer {
public:
    // `serve` gets the connected socket; it returns to close it. `stop` is set when the server
    // is ending: a function that waits must look at it.
    using Serve = std::function<void(int fd, const std::atomic<bool>& stop)>;
    explicit FakeAgwServer(Serve serve);
    ~FakeAgwServer();
    FakeAgwServer(const FakeAgwServer&) = delete;
    FakeAgwServer& operator=(const FakeAgwServer&) = delete;

    int port() const { return port_; }
    std::string url() const { return "agw://127.0.0.1:" + std::to_string(port_); }
    int connections() const { return connections_; }

private:
    void run();

    Serve serve_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> connections_{0};
    std::thread thread_;
};

// Reads until `count` bytes came, the peer closed or `stop` is set; what came.
std::string ReadSome(int fd, std::size_t count, const std::atomic<bool>& stop,
                     int timeoutMs = 5000);
void WriteAll(int fd, const std::string& bytes);

} // namespace vektnc
