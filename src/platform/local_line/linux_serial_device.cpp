// SPDX-License-Identifier: GPL-2.0-or-later
// Uses the kernel's termios2 interface, which takes any speed (115200 / divisor is not always
// one of the standard rates); it cannot be mixed with <termios.h>.
#include "platform/local_line/linux_serial_device.h"

#include "platform/local_line/device_holder.h"

#include <asm/termbits.h>
#include <asm/termios.h>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace vektnc {

extern "C" int ioctl(int fd, unsigned long request, ...);

namespace {
// Output that has not moved for this long is held by the far end.
constexpr int StalledMs = 150;
} // namespace

struct SerialDevice::Saved {
    termios2 settings;
};

namespace {
bool isTerminalLine(int fd) {
    termios2 settings{};
    return ioctl(fd, TCGETS2, &settings) == 0;
}
} // namespace

std::unique_ptr<SerialDevice> SerialDevice::open(const std::string& path,
                                                 const DevicePlaces& places, OpenFailure* failure,
                                                 ModemLineControl modemLines) {
    OpenFailure ignored;
    OpenFailure& why = failure != nullptr ? *failure : ignored;
    why = OpenFailure{path, 0, 0, {}, {}};
    const auto heldBy = [&why](int error, int pid, std::string lockFile) {
        why.error = error;
        why.holderPid = pid;
        why.holderName = pid != 0 ? ProcessName(pid) : std::string();
        why.lockFile = std::move(lockFile);
        return nullptr;
    };
    // The lock file is named after the device itself: a link such as /dev/serial/by-id/...
    // leads to the ttyUSB0 that other programs lock. One locked under the name given counts
    // too.
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved) == nullptr) {
        why.error = errno;
        return nullptr;
    }
    const std::string device = resolved;
    if (device != path && path.starts_with("/dev/")) {
        if (const auto holder = UucpLockHolder(places.lockDirectory, path))
            return heldBy(EBUSY, holder->pid, holder->file);
    }
    UucpHolder lockHolder;
    std::optional<UucpLock> lock = UucpLock::take(places.lockDirectory, device, &lockHolder);
    if (!lock) return heldBy(EBUSY, lockHolder.pid, lockHolder.file);

    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        why.error = errno;
        if (why.error == EBUSY) {
            if (const auto holder = FindDeviceHolder(path)) heldBy(EBUSY, holder->pid, {});
        }
        return nullptr;
    }
    auto saved = std::make_unique<Saved>();
    why.error = !isTerminalLine(fd)                    ? ENOTTY
                : ::flock(fd, LOCK_EX | LOCK_NB) != 0  ? errno
                : ioctl(fd, TCGETS2, &saved->settings) ? errno
                                                       : 0;
    // Under our lock, a program that has the line open without any lock (minicom takes none)
    // still shares it: its reads would take the TNC's answers.
    if (why.error == 0 || why.error == EWOULDBLOCK) {
        if (const auto holder = FindDeviceHolder(path)) {
            heldBy(why.error == 0 ? EBUSY : why.error, holder->pid, {});
        }
    }
    if (why.error != 0) {
        ::close(fd);
        return nullptr;
    }
    // Other programs that honour TIOCEXCL are kept out too.
    ioctl(fd, TIOCEXCL);
    ioctl(fd, TCFLSH, TCIFLUSH);
    DeviceIdentity identity = ReadDeviceIdentity(path, places.sysRoot, fd);
    return std::unique_ptr<SerialDevice>(new SerialDevice(
        fd, std::move(saved), std::move(modemLines), std::move(*lock), std::move(identity)));
}

SerialDevice::SerialDevice(int fd, std::unique_ptr<Saved> saved, ModemLineControl modemLines,
                           UucpLock lock, DeviceIdentity identity)
    : fd_(fd), saved_(std::move(saved)), modemLines_(std::move(modemLines)), lock_(std::move(lock)),
      identity_(std::move(identity)) {}

SerialDevice::~SerialDevice() {
    termios2 restore = saved_->settings;
    // A close with HUPCL would drop DTR, which the TNC must go on seeing.
    restore.c_cflag &= ~static_cast<tcflag_t>(HUPCL);
    ioctl(fd_, TCSETS2, &restore);
    setModemLines(true, false);
    ioctl(fd_, TIOCNXCL);
    ::close(fd_);
}

ssize_t SerialDevice::read(std::uint8_t* bytes, std::size_t room) {
    return ::read(fd_, bytes, room);
}

ssize_t SerialDevice::write(const std::uint8_t* bytes, std::size_t count) {
    return ::write(fd_, bytes, count);
}

bool SerialDevice::apply(const LineSettings& line, FlowControl flow) {
    termios2 settings{};
    if (ioctl(fd_, TCGETS2, &settings) != 0) return false;
    settings.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR |
                                               ICRNL | IXON | IXOFF | IXANY | INPCK | IGNPAR);
    settings.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    settings.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    settings.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS | CBAUD |
                                               (CBAUD << IBSHIFT) | HUPCL);
    settings.c_cflag |= CREAD | CLOCAL | BOTHER;
    switch (line.dataBits) {
    case 5: settings.c_cflag |= CS5; break;
    case 6: settings.c_cflag |= CS6; break;
    case 7: settings.c_cflag |= CS7; break;
    default: settings.c_cflag |= CS8; break;
    }
    if (line.parity == 'E') settings.c_cflag |= PARENB;
    if (line.parity == 'O') settings.c_cflag |= PARENB | PARODD;
    if (line.stopBits == 2) settings.c_cflag |= CSTOPB;
    if (flow == FlowControl::RtsCts) settings.c_cflag |= CRTSCTS;
    if (flow == FlowControl::XonXoff) settings.c_iflag |= IXON;
    settings.c_ispeed = static_cast<speed_t>(line.baud);
    settings.c_ospeed = static_cast<speed_t>(line.baud);
    settings.c_cc[VMIN] = 1;
    settings.c_cc[VTIME] = 0;
    return ioctl(fd_, TCSETS2, &settings) == 0;
}

void SerialDevice::setModemLines(bool dtr, bool rts) {
    if (hasModemLines_) hasModemLines_ = modemLines_(fd_, dtr, rts);
}

bool SetDeviceModemLines(int fd, bool dtr, bool rts) {
    int raise = (dtr ? TIOCM_DTR : 0) | (rts ? TIOCM_RTS : 0);
    int drop = (dtr ? 0 : TIOCM_DTR) | (rts ? 0 : TIOCM_RTS);
    // False only when the system tells that the line has no such lines.
    const auto set = [fd](unsigned long request, int* lines) {
        return *lines == 0 || ioctl(fd, request, lines) == 0 ||
               (errno != ENOTTY && errno != EINVAL);
    };
    const bool raised = set(TIOCMBIS, &raise);
    const bool dropped = set(TIOCMBIC, &drop);
    return raised && dropped;
}

void SerialDevice::drainOutput(int limitMs) {
    using namespace std::chrono;
    const auto start = steady_clock::now();
    const auto deadline = start + milliseconds(limitMs);
    auto moved = start;
    int queued = 0, before = -1;
    while (ioctl(fd_, TIOCOUTQ, &queued) == 0 && queued > 0) {
        const auto now = steady_clock::now();
        if (queued != before) moved = now;
        before = queued;
        // A line held by the TNC (XOFF, CTS low) moves nothing: what it holds is given up, so
        // that the close cannot wait for it either.
        if (now >= deadline || now - moved >= milliseconds(StalledMs)) {
            ioctl(fd_, TCFLSH, TCOFLUSH);
            return;
        }
        std::this_thread::sleep_for(milliseconds(5));
    }
}

} // namespace vektnc
