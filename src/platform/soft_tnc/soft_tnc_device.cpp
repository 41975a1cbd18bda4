// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/soft_tnc/soft_tnc_device.h"
#include "platform/system/steady_time.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <ctime>
#include <poll.h>
#include <utility>

namespace vektnc {

namespace {

// Runs one TNC between two threads under a single lock: the port's calls come in from outside,
// while run() sleeps in poll on the air's descriptors and the next deadline. Reads, writes and RTS
// changes end in publish(), which sets or clears the descriptor the port watches and wakes the
// sleeping thread when its wait is out of date. The thread drops the lock while it sleeps, so it
// looks at the TNC afresh afterwards.
kpc3::Options withLocalTime(kpc3::Options options) {
    if (!options.localTime)
        options.localTime = [] {
            const std::time_t now = std::time(nullptr);
            std::tm local{};
            localtime_r(&now, &local);
            return local;
        };
    return options;
}

// Lengths are compared too. The same watches in another order count as a change, which costs one
// needless wake.
bool sameWatches(const std::vector<SoftAir::Watch>& a, const std::vector<SoftAir::Watch>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const SoftAir::Watch& x, const SoftAir::Watch& y) {
                          return x.fd == y.fd && x.write == y.write;
                      });
}
} // namespace

SoftTncDevice::SoftTncDevice(std::unique_ptr<SoftAir> air, TncSettingsFile file,
                             kpc3::Options options, MsClock clock)
    : clock_(clock ? std::move(clock) : MsClock(SteadyMs)),
      tnc_(std::move(air), withLocalTime(std::move(options)), std::move(file)),
      thread_([this] { run(); }) {
    // The thread is already running here, so even the constructor needs the lock.
    std::lock_guard guard(lock_);
    publish();
}

SoftTncDevice::~SoftTncDevice() {
    {
        std::lock_guard guard(lock_);
        stop_ = true;
    }
    // The lock must be free again before join(), since the thread takes it to see stop_.
    wake_.signal();
    thread_.join();
}

void SoftTncDevice::publish(bool byThread) {
    // takeReleased() answers true only once, so the answer is held here until outputChanged()
    // collects it.
    if (tnc_.takeReleased()) released_ = true;
    // A notice of the air's wakes the port's thread too, which takes it when it looks again.
    if (tnc_.hasOutput() || released_ || tnc_.hasNotice())
        readable_.signal();
    else
        readable_.clear();
    if (stop_ || byThread) return;
    // If the thread sleeps until 5000 and a write brings the deadline to 1200, it must wake to
    // shorten its wait.
    if (tnc_.nextDeadline() != waitingUntil_ || !sameWatches(tnc_.watches(), watched_))
        wake_.signal();
}

ssize_t SoftTncDevice::read(std::uint8_t* bytes, std::size_t room) {
    std::lock_guard guard(lock_);
    const std::size_t count = tnc_.read(bytes, room);
    publish();
    if (count > 0) return static_cast<ssize_t>(count);
    errno = EAGAIN;
    return -1;
}

ssize_t SoftTncDevice::write(const std::uint8_t* bytes, std::size_t count) {
    std::lock_guard guard(lock_);
    const std::size_t taken = count == 0 ? 0 : tnc_.write(bytes, count, clock_());
    publish();
    if (taken > 0 || count == 0) return static_cast<ssize_t>(taken);
    errno = EAGAIN;
    return -1;
}

bool SoftTncDevice::wantsToWrite(bool waiting) const {
    std::lock_guard guard(lock_);
    return waiting && tnc_.takesInput();
}

bool SoftTncDevice::outputChanged() {
    std::lock_guard guard(lock_);
    // Taken before publish(), which would otherwise leave the descriptor readable for a release
    // already reported.
    const bool released = std::exchange(released_, false);
    publish();
    return released;
}

bool SoftTncDevice::apply(const LineSettings&, FlowControl flow) {
    std::lock_guard guard(lock_);
    tnc_.setFlow(flow);
    return true;
}

void SoftTncDevice::setModemLines(bool, bool rts) {
    std::lock_guard guard(lock_);
    tnc_.setRts(rts);
    publish();
}

void SoftTncDevice::run() {
    std::vector<pollfd> fds;
    for (;;) {
        int timeout = -1;
        {
            std::lock_guard guard(lock_);
            if (stop_) return;
            // Cleared with the lock held: a change after this signals again.
            wake_.clear();
            watched_ = tnc_.watches();
            waitingUntil_ = tnc_.nextDeadline();
            // Slot 0 is the wake event, so the air's descriptors start at 1 below.
            fds.assign(1, {wake_.fd(), POLLIN, 0});
            for (const SoftAir::Watch& watch : watched_)
                fds.push_back(
                    {watch.fd, static_cast<short>(POLLIN | (watch.write ? POLLOUT : 0)), 0});
            // A deadline of 1500 at 1200 gives 300 ms, one already past gives 0, and with none the
            // timeout stays -1, without end.
            if (waitingUntil_ >= 0)
                timeout = static_cast<int>(
                    std::clamp<std::int64_t>(waitingUntil_ - clock_(), 0, INT_MAX));
        }
        if (::poll(fds.data(), fds.size(), timeout) < 0 && errno != EINTR) continue;
        std::lock_guard guard(lock_);
        if (stop_) return;
        const std::int64_t now = clock_();
        for (std::size_t i = 1; i < fds.size(); ++i) {
            const short events = fds[i].revents;
            if (events == 0) continue;
            // Hang-ups and errors count as readable, so that the air hears of them through
            // ready().
            tnc_.ready(fds[i].fd, (events & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) != 0,
                       (events & POLLOUT) != 0, now);
        }
        // Asked again, because ready() or a call during the sleep may have moved the deadline.
        const std::int64_t due = tnc_.nextDeadline();
        if (due >= 0 && due <= now) tnc_.tick(now);
        publish(true);
    }
}

std::optional<std::string> SoftTncDevice::takeNotice() {
    std::lock_guard guard(lock_);
    std::optional<std::string> notice = tnc_.takeNotice();
    publish();
    return notice;
}

} // namespace vektnc
