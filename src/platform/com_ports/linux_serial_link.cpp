// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/com_ports/linux_serial_link.h"

#include "platform/com_ports/open_line.h"
#include "platform/line/device_name.h"

#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <sched.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace vektnc {

namespace {
constexpr std::size_t ChunkSize = 4096;
constexpr int DrainLimitMs = 500;
// A read of at most this many bytes, fewer than it had room for, is one of a line that trickles:
// a TNC's line at its own speed gives tens of bytes a read.
constexpr std::size_t TrickleMost = 256;
// A device lost sooner than this after it was opened goes on with the waits it had: a site
// whose server takes the connection and ends it at once (its TNC is not there) is not asked
// again at the first wait each time.
constexpr auto SteadyTime = std::chrono::minutes(1);
} // namespace

SerialLink::SerialLink(std::string path, std::unique_ptr<LineDevice> device, SerialPortIo& io,
                       FlowControl flow, int reconnectMs, LineOpening how,
                       const WakeEvent& activity)
    : path_(std::move(path)), io_(io), flow_(flow), reconnect_(reconnectMs), how_(std::move(how)),
      activity_(activity), identity_(device->identity() ? *device->identity() : DeviceIdentity{}),
      out_(ChunkSize), device_(std::move(device)), in_(ChunkSize), thread_([this] { run(); }) {
    std::lock_guard guard(lock_);
    noticeOpened();
}

SerialLink::~SerialLink() {
    stop_ = true;
    stopping_.signal();
    wake_.signal();
    thread_.join();
    std::lock_guard guard(lock_);
    if (device_) device_->drainOutput(DrainLimitMs);
    device_.reset();
}

void SerialLink::configure(const LineSettings& settings) {
    {
        std::lock_guard guard(lock_);
        settings_ = settings;
        if (device_) device_->apply(settings, flow_);
    }
    wake_.signal();
}

void SerialLink::setModemLines(bool dtr, bool rts) {
    std::lock_guard guard(lock_);
    dtr_ = dtr;
    rts_ = rts;
    applyModemLines();
}

std::optional<std::string> SerialLink::takeNotice() {
    std::lock_guard guard(lock_);
    // The line's own too: while the program's thread reads the line itself, this thread may
    // sleep through them.
    takeDeviceNotices();
    if (notices_.empty()) return std::nullopt;
    std::string text = std::move(notices_.front());
    notices_.pop_front();
    return text;
}

void SerialLink::applyModemLines() {
    if (!device_) return;
    device_->setModemLines(dtr_, rts_ && !held_);
    if (device_->outputChanged()) wake_.signal();
}

void SerialLink::takeDeviceNotices() {
    while (std::optional<std::string> text = device_ ? device_->takeNotice() : std::nullopt) {
        notices_.push_back(std::move(*text));
        activity_.signal();
    }
}

void SerialLink::notice(const std::string& what) {
    notices_.push_back("*** Serial device " + path_ + " " + what);
    activity_.signal();
}

void SerialLink::noticeOpened() {
    if (const std::optional<std::string> why = device_->unanswered()) {
        if (!std::exchange(toldUnanswered_, true)) notice(*why);
    } else if (std::exchange(toldLost_, false)) {
        notice("back");
    }
}

void SerialLink::holdReceive(bool hold) {
    if (held_ == hold) return;
    held_ = hold;
    applyModemLines();
}

void SerialLink::loseDevice() {
    std::lock_guard guard(lock_);
    device_.reset();
    held_ = false;
    callerLost_ = false;
    callerShortReads_ = 0;
    const auto now = std::chrono::steady_clock::now();
    if (now - openedAt_ >= SteadyTime) failedOpens_ = 0;
    nextAttempt_ = now + ReopenDelay(path_, reconnect_, failedOpens_);
    // A site that never answered and dropped again was told lost before.
    if (!std::exchange(toldLost_, true)) notice("lost");
}

void SerialLink::waitForDevice() {
    // What is written meanwhile stays in the transmit ring, in order, and goes once the line is
    // back; a full ring holds the writer as a TNC that holds transmission does.
    const auto now = std::chrono::steady_clock::now();
    if (now < nextAttempt_) {
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(nextAttempt_ - now);
        pollfd wake{wake_.fd(), POLLIN, 0};
        ::poll(&wake, 1, static_cast<int>(wait.count()));
        return;
    }
    nextAttempt_ = now + ReopenDelay(path_, reconnect_, ++failedOpens_);
    // Another device under the name (a pseudo-terminal's number taken by the next one opened,
    // another adapter at /dev/ttyUSB0) belongs to someone else: it is looked at, not opened. A
    // site is the same site by its name.
    const ParsedDeviceName name = ParseDeviceName(path_);
    if (name.name && !IsAtAnotherSite(name.name->kind)) {
        const DeviceIdentity there = ReadDeviceIdentity(name.name->path, how_.places.sysRoot);
        if (!IsSameDevice(identity_, there)) {
            if (there.present && !std::exchange(toldOtherDevice_, true)) {
                std::lock_guard guard(lock_);
                notice("is another device now: not taken");
            }
            return;
        }
    }
    // Outside the lock: a TNC at another site may take its time to answer, and the program's
    // thread goes on meanwhile.
    OpenFailure failure;
    std::unique_ptr<LineDevice> device = OpenLineDevice(path_, how_, failure, stopping_.fd());
    if (!device) return;
    if (const DeviceIdentity* opened = device->identity()) {
        if (!IsSameDevice(identity_, *opened)) return;
        identity_ = *opened;
    }
    toldOtherDevice_ = false;
    std::lock_guard guard(lock_);
    if (settings_) device->apply(*settings_, flow_);
    device_ = std::move(device);
    openedAt_ = std::chrono::steady_clock::now();
    applyModemLines();
    noticeOpened();
}

bool SerialLink::writeOut(LineDevice& to) {
    const ssize_t put = to.write(out_.data() + outBegin_, outEnd_ - outBegin_);
    if (put > 0) outBegin_ += static_cast<std::size_t>(put);
    return put >= 0 || errno == EAGAIN || errno == EINTR;
}

std::size_t SerialLink::takeTransmit() {
    const SerialPortIo::Taken taken = io_.takeTransmit(out_.data(), out_.size());
    if (taken.wake) activity_.signal();
    return taken.count;
}

void SerialLink::sendNow() {
    {
        std::unique_lock send(sendLock_, std::try_to_lock);
        std::lock_guard guard(lock_);
        if (send.owns_lock() && device_ && settings_ && outBegin_ == outEnd_) {
            outBegin_ = 0;
            outEnd_ = takeTransmit();
            if (outBegin_ < outEnd_ && writeOut(*device_) && outBegin_ == outEnd_) {
                // The kernel may pass the bytes on from a worker on this processor (a
                // pseudo-terminal does): let it run before this thread paints the echo.
                sched_yield();
                return;
            }
        }
    }
    wake_.signal();
}

SerialLink::Moved SerialLink::moveReceived() {
    // One reader at a time, and the bytes go into the ring before the lock is let go: the order
    // stays the line's whichever thread reads.
    const std::size_t room = io_.receiveFree();
    holdReceive(room == 0);
    if (room == 0) return Moved::Nothing;
    const std::size_t want = std::min(room, in_.size());
    const ssize_t got = device_->read(in_.data(), want);
    if (device_->outputChanged()) wake_.signal();
    lastRead_ = got > 0 ? static_cast<std::size_t>(got) : 0;
    // A site that did not answer when opened again is back once it does.
    if (toldLost_) noticeOpened();
    if (got > 0) {
        if (io_.putReceived(in_.data(), static_cast<std::size_t>(got)).wake) activity_.signal();
        return static_cast<std::size_t>(got) == want ? Moved::Filled : Moved::Some;
    }
    return got == 0 || (errno != EAGAIN && errno != EINTR) ? Moved::Lost : Moved::Nothing;
}

ReceiveWatch SerialLink::watchReceive() {
    std::lock_guard guard(lock_);
    if (!device_ || !settings_ || callerLost_) return {};
    // The line reads nothing while answers of its own wait for room: the I/O thread, which
    // waits for that room, watches for input again once they have gone.
    if (!device_->wantsToRead()) {
        if (std::exchange(callerWatches_, false)) wake_.signal();
        callerMayRead_ = false;
        return {};
    }
    if (!std::exchange(callerWatches_, true) && threadWatches_) wake_.signal();
    callerMayRead_ = true;
    // A full ring is not read: the bytes wait in the device, RTS dropped, until the reader makes
    // room.
    const bool room = io_.receiveFree() > 0;
    holdReceive(!room);
    if (!room) return {};
    // Two short reads in a row: the first read of a flood may be a short one too.
    return {device_->fd(), callerShortReads_ >= 2};
}

void SerialLink::serviceReceive() {
    std::lock_guard guard(lock_);
    if (!callerWatches_ || !std::exchange(callerMayRead_, false) || !device_) return;
    const Moved moved = moveReceived();
    // A flood that the caller keeps up with gives short reads too, but of many bytes each.
    const bool few = moved == Moved::Some && lastRead_ <= TrickleMost;
    callerShortReads_ = few ? std::min(callerShortReads_ + 1, 2) : 0;
    if (moved == Moved::Lost) {
        callerLost_ = true;
        callerWatches_ = false;
        wake_.signal();
    }
    // A read that filled leaves more in the line (a flood): the caller reads again as soon as it
    // wants bytes, with no sleep and no hand-over to the I/O thread in between.
    if (moved == Moved::Filled) callerMayRead_ = true;
}

void SerialLink::releaseReceive() {
    std::lock_guard guard(lock_);
    if (!std::exchange(callerWatches_, false)) return;
    callerMayRead_ = false;
    callerShortReads_ = 0;
    wake_.signal();
}

void SerialLink::run() {
    for (;;) {
        // Cleared before stop_ is looked at: a stop signalled before the clear is seen here,
        // one after it leaves the event set and ends the poll below.
        wake_.clear();
        if (stop_) return;
        int fd = -1;
        bool moving = false, watching = false, lost = false;
        {
            std::lock_guard guard(lock_);
            if (device_) fd = device_->fd();
            takeDeviceNotices();
            moving = settings_.has_value();
            lost = callerLost_;
            if (fd >= 0 && moving) {
                holdReceive(io_.receiveFree() == 0);
                watching = !callerWatches_ && !held_ && device_->wantsToRead();
            }
            threadWatches_ = watching;
        }
        if (fd < 0) {
            waitForDevice();
            continue;
        }
        if (lost) {
            loseDevice();
            continue;
        }

        pollfd fds[2] = {{fd, static_cast<short>(watching ? POLLIN : 0), 0},
                         {wake_.fd(), POLLIN, 0}};
        if (moving) {
            std::lock_guard send(sendLock_);
            if (outBegin_ == outEnd_) {
                outBegin_ = 0;
                outEnd_ = takeTransmit();
            }
            if (device_->wantsToWrite(outBegin_ < outEnd_)) fds[0].events |= POLLOUT;
        }
        if (::poll(fds, 2, -1) < 0) continue;

        const short events = fds[0].revents;
        lost = (events & (POLLERR | POLLNVAL)) != 0;
        if (!lost && (events & POLLIN)) {
            std::lock_guard guard(lock_);
            // The caller may have taken the watch while this thread slept: then it reads.
            if (!callerWatches_) lost = moveReceived() == Moved::Lost;
        } else if (events & POLLHUP) {
            lost = true;
        }
        if (!lost && (events & POLLOUT)) {
            std::lock_guard send(sendLock_);
            lost = !writeOut(*device_);
        }
        if (lost) loseDevice();
    }
}

} // namespace vektnc
