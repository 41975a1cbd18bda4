// SPDX-License-Identifier: GPL-2.0-or-later
#include "channel.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace vektnc::tncsim {

namespace {
// Links simulators through a UNIX socket, as a star around one relay. join() either connects to a
// living relay or becomes it, and `listener_` records which: it is set only in the relay. The
// caller waits on descriptors() and passes a ready one to readable(), which accepts, forwards,
// decodes or, once the relay is lost, joins again.
constexpr std::size_t MessageLimit = 65536;

bool socketAddress(const std::string& path, sockaddr_un& address) {
    address = {};
    address.sun_family = AF_UNIX;
    // The terminating null must fit too: with a 108-byte sun_path, 107 characters pass and 108 are
    // refused.
    if (path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

int connected(const sockaddr_un& address) {
    // SOCK_SEQPACKET keeps message boundaries, so one recv yields one whole frame and no length
    // prefix is needed.
    const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return fd;
    ::close(fd);
    return -1;
}

void sendMessage(int fd, const std::string& message) {
    // A frame that does not fit is lost, as on the air.
    [[maybe_unused]] const ssize_t sent =
        ::send(fd, message.data(), message.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
}
} // namespace

SharedChannel::SharedChannel(std::string path) : path_(std::move(path)) {
    join();
}

SharedChannel::~SharedChannel() {
    leave();
}

void SharedChannel::join() {
    sockaddr_un address{};
    if (!socketAddress(path_, address)) {
        std::fprintf(stderr, "tncsim: channel path too long: %s\n", path_.c_str());
        return;
    }
    // One simulator at a time decides who relays, so that two never both bind the path.
    const std::string lockPath = path_ + ".lock";
    const int lock = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    // Waits for the lock. It is held until the socket listens, so the next simulator's connect
    // finds a relay.
    if (lock >= 0) ::flock(lock, LOCK_EX);
    // A socket file can outlive its process, so a successful connect, not the file's existence,
    // shows that a relay is there.
    if (const int fd = connected(address); fd >= 0) {
        peers_.push_back(fd);
    } else {
        ::unlink(path_.c_str()); // left by a simulator that has gone
        const int relay = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
        if (relay >= 0 &&
            ::bind(relay, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
            ::listen(relay, 16) == 0) {
            listener_ = relay;
        } else {
            std::fprintf(stderr, "tncsim: cannot use channel %s: %s\n", path_.c_str(),
                         std::strerror(errno));
            if (relay >= 0) ::close(relay);
        }
    }
    // Closing the descriptor releases the lock.
    if (lock >= 0) ::close(lock);
}

void SharedChannel::leave() {
    for (const int fd : peers_) ::close(fd);
    peers_.clear();
    if (listener_ >= 0) {
        ::close(listener_);
        ::unlink(path_.c_str());
        listener_ = -1;
    }
}

void SharedChannel::send(const Frame& frame) {
    const std::string message = EncodeFrame(frame);
    // The relay reaches every simulator directly; any other has one peer, the relay, which passes
    // the frame on.
    for (const int fd : peers_) sendMessage(fd, message);
}

std::vector<int> SharedChannel::descriptors() const {
    // A copy: readable() may add or close descriptors, so fetch the list again after calling it.
    std::vector<int> fds = peers_;
    if (listener_ >= 0) fds.push_back(listener_);
    return fds;
}

void SharedChannel::drop(int fd) {
    ::close(fd);
    std::erase(peers_, fd);
}

void SharedChannel::readable(int fd, const std::function<void(const Frame&)>& heard) {
    if (fd == listener_) {
        const int peer = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (peer >= 0) peers_.push_back(peer);
        return;
    }
    std::string message(MessageLimit, '\0');
    const ssize_t got = ::recv(fd, message.data(), message.size(), MSG_DONTWAIT);
    // Nothing to read just now; the peer is still there and must not be dropped.
    if (got < 0 && (errno == EAGAIN || errno == EINTR)) return;
    if (got <= 0) {
        drop(fd);
        // The relay has gone: take its place or find the one that did.
        if (listener_ < 0 && peers_.empty()) join();
        return;
    }
    message.resize(static_cast<std::size_t>(got));
    // Forwarded as received, before decoding, and not back to its sender, so nobody hears its own
    // frame.
    if (listener_ >= 0)
        for (const int other : peers_)
            if (other != fd) sendMessage(other, message);
    if (const auto frame = DecodeFrame(message)) heard(*frame);
}

} // namespace vektnc::tncsim
