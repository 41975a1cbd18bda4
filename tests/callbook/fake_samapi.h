// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A stand-in for the samapi server on the socket of a multiplex number, in a runtime directory
// of the test's own: it answers the installation check and gives each lookup the reply it is
// told, keeping the requests. Runs on a thread of its own while it lives.

#include "platform/samapi/samapi_wire.h"
#include "scoped_environment.h"

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace vektnc {

class FakeSamapi {
public:
    enum class Lookups { Answer, HangUp };

    FakeSamapi(const std::string& runtimeDir, int multiplex) {
        environment_.set("XDG_RUNTIME_DIR", runtimeDir);
        path_ = samapi::SocketPath(multiplex);
        listener_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        path_.copy(address.sun_path, sizeof address.sun_path - 1);
        if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            listen(listener_, 8) != 0 || pipe(stop_) != 0)
            std::abort();
        thread_ = std::thread([this] { serve(); });
    }
    ~FakeSamapi() {
        [[maybe_unused]] const ssize_t n = write(stop_[1], "x", 1);
        thread_.join();
        close(listener_);
        close(stop_[0]);
        close(stop_[1]);
        unlink(path_.c_str());
    }

    void reply(const samapi::Reply& reply, Lookups lookups = Lookups::Answer) {
        std::lock_guard lock(mutex_);
        reply_ = reply;
        lookups_ = lookups;
    }
    std::vector<samapi::Request> requests() {
        std::lock_guard lock(mutex_);
        return requests_;
    }

private:
    void serve() {
        for (;;) {
            pollfd fds[2] = {{listener_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
            poll(fds, 2, -1);
            if (fds[1].revents != 0) return;
            const int connection = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection < 0) continue;
            while (answerCall(connection)) {}
            close(connection);
        }
    }
    // One call on the connection; false when it ends.
    bool answerCall(int connection) {
        std::uint8_t function = 0;
        if (recv(connection, &function, 1, MSG_WAITALL) != 1) return false;
        if (function == samapi::InstallCheck)
            return send(connection, &samapi::InstalledAnswer, 1, MSG_NOSIGNAL) == 1;
        samapi::Request request{};
        if (function != samapi::LookupCall ||
            recv(connection, request.data(), request.size(), MSG_WAITALL) !=
                static_cast<ssize_t>(request.size()))
            return false;
        std::lock_guard lock(mutex_);
        requests_.push_back(request);
        if (lookups_ == Lookups::HangUp) return false;
        return send(connection, reply_.data(), reply_.size(), MSG_NOSIGNAL) ==
               static_cast<ssize_t>(reply_.size());
    }

    std::string path_;
    ScopedEnvironment environment_;
    int listener_ = -1;
    int stop_[2] = {-1, -1};
    std::mutex mutex_;
    samapi::Reply reply_{};
    Lookups lookups_ = Lookups::Answer;
    std::vector<samapi::Request> requests_;
    std::thread thread_;
};

} // namespace vektnc
