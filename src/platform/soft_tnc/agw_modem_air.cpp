// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/soft_tnc/agw_modem_air.h"

#include <cerrno>
#include <sys/socket.h>
#include <unistd.h>

namespace vektnc {

namespace {
// The modem on this machine answers at once; one at another site gets a short while, since
// the line's thread waits meanwhile.
const NetworkTimeouts ReconnectTimeouts{1000, 1000, 0};
constexpr std::size_t ReadChunk = 4096;
// Reads of one readiness at most, so that the terminal's side is served between them.
constexpr int ReadsAtOnce = 8;
} // namespace

AgwModemAir::AgwModemAir(std::string name, NetworkAddress address, Socket connected,
                         Schedule schedule, std::int64_t nowMs)
    : name_(std::move(name)), address_(std::move(address)), schedule_(std::move(schedule)),
      socket_(std::move(connected)) {
    // The socket comes already connected, so the registration is queued at once. It goes out with
    // the first flush(), which watches() brings about by asking for writability.
    air_.modemUp(nowMs);
}

std::vector<SoftAir::Watch> AgwModemAir::watches() const {
    if (!socket_) return {};
    // Writability is watched only while bytes wait; a socket with room would otherwise wake the
    // caller without end.
    return {{socket_.fd(), air_.sending()}};
}

void AgwModemAir::ready(int fd, bool readable, bool writable, std::int64_t nowMs) {
    if (!socket_ || fd != socket_.fd()) return;
    if (writable) flush(nowMs);
    // The flush above may have lost the connection, so the socket is looked at again.
    if (!readable || !socket_) return;
    std::uint8_t bytes[ReadChunk];
    for (int i = 0; i < ReadsAtOnce; ++i) {
        const ssize_t n = ::read(socket_.fd(), bytes, sizeof bytes);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) break;
        // A read of 0 means the peer closed; it is handled like an error.
        if (n <= 0) {
            lose(nowMs, "");
            return;
        }
        if (!air_.fromModem(std::span<const std::uint8_t>(bytes, static_cast<std::size_t>(n)),
                            nowMs)) {
            lose(nowMs, air_.faultText());
            return;
        }
        // A short read has most likely emptied the socket, which saves a read that would only say
        // EAGAIN.
        if (static_cast<std::size_t>(n) < sizeof bytes) break;
    }
    // Frames from the modem may have queued polls, data or a new registration; they go out now and
    // not at the next wake.
    flush(nowMs);
}

void AgwModemAir::flush(std::int64_t nowMs) {
    std::string& out = air_.toModem();
    while (socket_ && !out.empty()) {
        // Without MSG_NOSIGNAL a peer that has closed would raise SIGPIPE, which ends the program
        // by default.
        const ssize_t n = ::send(socket_.fd(), out.data(), out.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        // What is left stays in `out` for the next time the socket is writable; a partial send
        // takes off only what went.
        if (n < 0 && errno == EAGAIN) return;
        if (n <= 0) {
            lose(nowMs, "");
            return;
        }
        out.erase(0, static_cast<std::size_t>(n));
    }
}

// Closes the socket and sets the time of the next attempt. modemDown() also empties the output, so
// no half-sent frame is carried into the next connection.
void AgwModemAir::lose(std::int64_t nowMs, const std::string& why) {
    if (!why.empty()) notices_.push_back("*** Software TNC at " + address_.site + " " + why);
    socket_ = Socket();
    air_.modemDown();
    nextAttempt_ = nowMs + schedule_(failed_).count();
    notices_.push_back("*** Serial device " + name_ + " lost");
}

void AgwModemAir::tick(std::int64_t nowMs) {
    if (socket_) {
        if (!air_.tick(nowMs)) lose(nowMs, air_.faultText());
        // Sends the polls just queued; after a loss there is no socket and this does nothing.
        flush(nowMs);
        return;
    }
    if (nextAttempt_ < 0 || nowMs < nextAttempt_) return;
    OpenFailure failure;
    socket_ = ConnectToSite(address_, ReconnectTimeouts, failure);
    if (!socket_) {
        // Counted before the schedule is asked, so each failure in a row moves one step along it;
        // a success starts it again from 0.
        nextAttempt_ = nowMs + schedule_(++failed_).count();
        return;
    }
    failed_ = 0;
    nextAttempt_ = -1;
    air_.modemUp(nowMs);
    notices_.push_back("*** Serial device " + name_ + " back");
    flush(nowMs);
}

// While connected the protocol's timers decide; otherwise the next attempt to connect does.
std::int64_t AgwModemAir::nextDeadline() const {
    return socket_ ? air_.nextDeadline() : nextAttempt_;
}

std::optional<std::string> AgwModemAir::takeNotice() {
    if (notices_.empty()) return std::nullopt;
    std::string notice = std::move(notices_.front());
    notices_.pop_front();
    return notice;
}

} // namespace vektnc
