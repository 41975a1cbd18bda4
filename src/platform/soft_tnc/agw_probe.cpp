// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/soft_tnc/agw_probe.h"

#include "platform/network_line/network_connect.h"
#include "platform/soft_tnc/agw_frame.h"

#include <cerrno>
#include <chrono>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vektnc {

namespace {
// Sends one 'R' frame over a fresh connection and judges the peer by the first thing that comes
// back. AgwReader turns the bytes read into frames, and two flags record what was seen: a reply of
// the same kind, or anything else. The loop ends at the first flag, at the deadline, or when the
// connection ends. The socket lives only as long as the call.
constexpr int AnswerMs = 1500;
} // namespace

std::string ProbeAgwPort(const NetworkAddress& address) {
    OpenFailure failure;
    const Socket socket = ConnectToSite(address, NetworkTimeouts{2000, 2000, 0}, failure);
    if (!socket) return "nothing answers: " + failure.reason;
    std::string ask;
    AppendAgwFrame(ask, 'R', "", "");
    if (::send(socket.fd(), ask.data(), ask.size(), MSG_NOSIGNAL) !=
        static_cast<ssize_t>(ask.size()))
        return "nothing answers: the connection ended";
    // One deadline covers the whole answer, so a peer that trickles bytes cannot stretch the wait
    // beyond AnswerMs.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(AnswerMs);
    AgwReader reader;
    bool version = false, other = false;
    while (!version && !other) {
        if (WaitFor(socket.fd(), POLLIN, -1, deadline) <= 0) break;
        std::uint8_t bytes[512];
        const ssize_t n = ::read(socket.fd(), bytes, sizeof bytes);
        // A wakeup without data goes back to waiting, against the same deadline.
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        if (n <= 0) break;
        const AgwReader::Fault fault = reader.feed(
            std::span<const std::uint8_t>(bytes, static_cast<std::size_t>(n)),
            [&](const AgwFrame& frame) { (frame.kind == 'R' ? version : other) = true; });
        if (fault != AgwReader::Fault::None) other = true;
    }
    // An 'R' frame wins even when the same read also held something foreign.
    if (version) return "answers";
    // Bytes that never made up a whole frame still prove that something is there.
    if (other || reader.partial() > 0) return "something answers, not as a software TNC";
    return "nothing answers: no answer to a version request";
}

} // namespace vektnc
