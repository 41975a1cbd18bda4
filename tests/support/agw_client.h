// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A plain AGW client for the tests and their helper programs: a blocking TCP connection to a
// software modem on this machine, frames sent whole and read with a bound on the wait.

#include "platform/soft_tnc/agw_frame.h"

#include <cstdint>
#include <deque>
#include <optional>
#include <string>

namespace vektnc {

struct ReceivedAgwFrame {
    std::uint8_t port = 0;
    char kind = 0;
    std::uint8_t pid = 0;
    std::string from, to, data;
};

class AgwClient {
public:
    AgwClient() = default;
    ~AgwClient();
    AgwClient(const AgwClient&) = delete;
    AgwClient& operator=(const AgwClient&) = delete;

    // Connects to 127.0.0.1:`port`; false when nothing answers there.
    bool connect(int port);
    void close();
    bool connected() const { return fd_ >= 0; }
    int fd() const { return fd_; }

    // False when the connection has gone.
    bool send(char kind, const std::string& from, const std::string& to,
              const std::string& data = {}, std::uint8_t pid = 0);
    // The next frame, waiting at most `timeoutMs`; none on the time-out, when the connection
    // has gone (connected() is then false) or on a huge length.
    std::optional<ReceivedAgwFrame> next(int timeoutMs);

private:
    int fd_ = -1;
    AgwReader reader_;
    std::deque<ReceivedAgwFrame> queue_; // frames read in one go beyond the one given
};

// The AGW `C` event's text tells who started the link: "*** CONNECTED To Station CALL" when
// the far station called, "With Station" when we did.
bool IncomingConnect(const std::string& eventText);

} // namespace vektnc
