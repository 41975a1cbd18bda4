// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/events/wake_event.h"

#include "platform/events/program_end.h"

#include <cerrno>
#include <cstdint>
#include <sys/eventfd.h>
#include <unistd.h>

namespace vektnc {

WakeEvent::WakeEvent() : fd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
    if (fd_ < 0) FatalIoError(errno, "the wake-up event");
}

WakeEvent::~WakeEvent() {
    ::close(fd_);
}

void WakeEvent::signal() const {
    const std::uint64_t one = 1;
    // Fails only when the counter is at its limit, and then the event is readable anyway.
    [[maybe_unused]] const ssize_t written = ::write(fd_, &one, sizeof one);
}

void WakeEvent::clear() const {
    ClearWakeFd(fd_);
}

void ClearWakeFd(int fd) {
    std::uint64_t count = 0;
    [[maybe_unused]] const ssize_t got = ::read(fd, &count, sizeof count);
}

} // namespace vektnc
