// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/network_line/network_device.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <thread>
#include <utility>

namespace vektnc {

namespace {
using Clock = std::chrono::steady_clock;

// Data taken for the wire at a time, at most twice this once encoded.
constexpr std::size_t ChunkLimit = 4096;
// More than one encoded chunk waiting: answers of ours beyond it that the far end does not
// take. Reading stops until they have gone, so what waits stays below this and the answers
// to one read.
constexpr std::size_t ReadHoldLimit = 2 * ChunkLimit;
// Output that has not moved for this long is held by the far end.
constexpr auto StalledTime = std::chrono::milliseconds(150);
} // namespace

std::unique_ptr<NetworkDevice> NetworkDevice::open(const DeviceName& name,
                                                   const NetworkTimeouts& timeouts,
                                                   OpenFailure& failure, int cancelFd) {
    Socket socket = ConnectToSite(name.address, timeouts, failure, cancelFd);
    if (!socket) return nullptr;
    std::unique_ptr<NetworkDevice> device(
        new NetworkDevice(std::move(socket), name.kind == DeviceKind::Rfc2217, name.address.site));
    if (device->telnet_) {
        {
            std::lock_guard guard(device->lock_);
            device->telnet_->start(device->pending_);
            device->sendOwn();
        }
        device->awaitAnswer(timeouts.answerMs, cancelFd);
    }
    return device;
}

NetworkDevice::NetworkDevice(Socket socket, bool telnet, std::string site)
    : socket_(std::move(socket)), site_(std::move(site)) {
    if (telnet) telnet_.emplace();
}

NetworkDevice::~NetworkDevice() {
    if (telnet_) {
        std::lock_guard guard(lock_);
        telnet_->setModemLines(true, false, pending_);
        flush();
    }
}

// The server's answers come first; data that comes before the word on the serial port option
// stays in the socket for the first read.
void NetworkDevice::awaitAnswer(int timeoutMs, int cancelFd) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    std::uint8_t peeked[256];
    std::lock_guard guard(lock_);
    while (!telnet_->comPortAnswered()) {
        if (WaitFor(socket_.fd(), POLLIN, cancelFd, deadline) <= 0) return;
        const ssize_t got = ::recv(socket_.fd(), peeked, sizeof peeked, MSG_PEEK | MSG_DONTWAIT);
        if (got <= 0) return; // a closed connection shows in the first read
        std::size_t taken = 0;
        bool data = false;
        while (taken < static_cast<std::size_t>(got) && !telnet_->comPortAnswered()) {
            if (telnet_->atData() && peeked[taken] != telnet::Iac) {
                data = true;
                break;
            }
            std::uint8_t byte = peeked[taken++];
            telnet_->decode(&byte, 1, pending_);
        }
        ::recv(socket_.fd(), peeked, taken, MSG_DONTWAIT);
        sendOwn();
        if (data || !wantsToReadLocked()) return;
    }
}

bool NetworkDevice::flush() {
    while (waitingLocked()) {
        const ssize_t put = ::send(socket_.fd(), pending_.data() + sent_, pending_.size() - sent_,
                                   MSG_DONTWAIT | MSG_NOSIGNAL);
        if (put > 0) {
            sent_ += static_cast<std::size_t>(put);
        } else if (put < 0 && errno == EINTR) {
            continue;
        } else if (put < 0 && errno == EAGAIN) {
            // What has gone is let go of, so that a far end that takes a little at a time
            // does not keep it all.
            if (sent_ >= ChunkLimit) {
                pending_.erase(pending_.begin(),
                               pending_.begin() + static_cast<std::ptrdiff_t>(sent_));
                sent_ = 0;
            }
            return true;
        } else {
            error_ = put < 0 ? errno : EPIPE;
            return false;
        }
    }
    pending_.clear();
    sent_ = 0;
    return true;
}

void NetworkDevice::sendOwn() {
    flush();
    if (waitingLocked()) changed_ = true;
}

ssize_t NetworkDevice::read(std::uint8_t* bytes, std::size_t room) {
    if (!telnet_) return ::recv(socket_.fd(), bytes, room, MSG_DONTWAIT);
    std::lock_guard guard(lock_);
    if (!wantsToReadLocked()) {
        errno = EAGAIN;
        return -1;
    }
    const ssize_t got = ::recv(socket_.fd(), bytes, room, MSG_DONTWAIT);
    if (got <= 0) return got;
    const bool held = telnet_->holdsOutput();
    const std::size_t data = telnet_->decode(bytes, static_cast<std::size_t>(got), pending_);
    sendOwn();
    if (held && !telnet_->holdsOutput()) changed_ = true;
    if (data == 0) {
        errno = EAGAIN; // only commands came
        return -1;
    }
    return static_cast<ssize_t>(data);
}

ssize_t NetworkDevice::write(const std::uint8_t* bytes, std::size_t count) {
    if (!telnet_) {
        return count == 0 ? 0 : ::send(socket_.fd(), bytes, count, MSG_DONTWAIT | MSG_NOSIGNAL);
    }
    std::lock_guard guard(lock_);
    if (error_ == 0) flush();
    if (error_ != 0) {
        errno = error_;
        return -1;
    }
    if (count == 0) return 0;
    if (waitingLocked() || telnet_->holdsOutput()) {
        errno = EAGAIN;
        return -1;
    }
    const std::size_t taken = std::min(count, ChunkLimit);
    telnet_->encode(bytes, taken, pending_);
    if (!flush()) {
        errno = error_;
        return -1;
    }
    return static_cast<ssize_t>(taken);
}

bool NetworkDevice::wantsToWrite(bool waiting) const {
    if (!telnet_) return waiting;
    std::lock_guard guard(lock_);
    return waitingLocked() || (waiting && !telnet_->holdsOutput());
}

bool NetworkDevice::wantsToReadLocked() const {
    return pending_.size() - sent_ <= ReadHoldLimit;
}

bool NetworkDevice::wantsToRead() const {
    if (!telnet_) return true;
    std::lock_guard guard(lock_);
    return wantsToReadLocked();
}

std::optional<std::string> NetworkDevice::unanswered() const {
    if (!telnet_) return std::nullopt;
    std::lock_guard guard(lock_);
    if (telnet_->comPortAnswered()) return std::nullopt;
    return "does not answer as an RFC 2217 server: a raw TCP port is named tcp://" + site_;
}

std::size_t NetworkDevice::outputKept() const {
    std::lock_guard guard(lock_);
    return pending_.size();
}

bool NetworkDevice::outputChanged() {
    std::lock_guard guard(lock_);
    return std::exchange(changed_, false);
}

bool NetworkDevice::apply(const LineSettings& settings, FlowControl flow) {
    if (!telnet_) return true;
    std::lock_guard guard(lock_);
    telnet_->setLine(settings, flow, pending_);
    sendOwn();
    return error_ == 0;
}

void NetworkDevice::setModemLines(bool dtr, bool rts) {
    if (!telnet_) return;
    std::lock_guard guard(lock_);
    telnet_->setModemLines(dtr, rts, pending_);
    sendOwn();
}

void NetworkDevice::drainOutput(int limitMs) {
    const auto start = Clock::now();
    const auto deadline = start + std::chrono::milliseconds(limitMs);
    auto moved = start;
    int before = -1;
    for (;;) {
        std::size_t waiting = 0;
        {
            std::lock_guard guard(lock_);
            if (!flush()) return;
            waiting = pending_.size() - sent_;
        }
        // What the socket holds that the server has not acknowledged.
        int queued = 0;
        if (::ioctl(socket_.fd(), TIOCOUTQ, &queued) != 0) return;
        const int left = static_cast<int>(waiting) + queued;
        if (left == 0) return;
        const auto now = Clock::now();
        if (left != before) moved = now;
        before = left;
        if (now >= deadline || now - moved >= StalledTime) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

} // namespace vektnc
