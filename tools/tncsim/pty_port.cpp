// SPDX-License-Identifier: GPL-2.0-or-later
#include "pty_port.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace vektnc::tncsim {

// Opens a pseudo-terminal pair and moves bytes on its master side, while the terminal program
// opens the slave by its path. The constructor puts the slave in raw mode, makeLink() can give it
// a second name, and the destructor removes that name again. The master is opened with O_NONBLOCK,
// so read() and write() return at once and may move fewer bytes than asked, or none.
PtyPort::PtyPort() {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
        std::fprintf(stderr, "tncsim: no pseudo-terminal: %s\n", std::strerror(errno));
        std::exit(1);
    }
    slavePath_ = ::ptsname(master_);
    // A raw line from the start, so that nothing is echoed back before the terminal sets it up;
    // closing the slave again leaves the master hung up until a terminal opens it.
    const int slave = ::open(slavePath_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave < 0) {
        std::fprintf(stderr, "tncsim: cannot open %s: %s\n", slavePath_.c_str(),
                     std::strerror(errno));
        std::exit(1);
    }
    termios raw{};
    ::tcgetattr(slave, &raw);
    ::cfmakeraw(&raw);
    ::cfsetspeed(&raw, B9600);
    ::tcsetattr(slave, TCSANOW, &raw);
    ::close(slave);
}

PtyPort::~PtyPort() {
    if (!link_.empty()) ::unlink(link_.c_str());
    ::close(master_);
}

bool PtyPort::makeLink(const std::string& path) {
    struct stat status {};
    // lstat looks at the link itself, so a link whose target is gone is replaced too. Anything
    // else at this path is kept, and symlink then fails.
    if (::lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode)) ::unlink(path.c_str());
    if (::symlink(slavePath_.c_str(), path.c_str()) != 0) {
        std::fprintf(stderr, "tncsim: cannot make %s: %s\n", path.c_str(), std::strerror(errno));
        return false;
    }
    link_ = path;
    return true;
}

// poll reports POLLHUP even though no events are asked for, and the zero timeout makes this a
// check without waiting.
bool PtyPort::terminalPresent() const {
    pollfd line{master_, 0, 0};
    return ::poll(&line, 1, 0) == 0 || !(line.revents & POLLHUP);
}

std::size_t PtyPort::write(std::string_view bytes) {
    const ssize_t put = ::write(master_, bytes.data(), bytes.size());
    return put > 0 ? static_cast<std::size_t>(put) : 0;
}

std::string PtyPort::read(std::size_t most) {
    std::string bytes(most, '\0');
    const ssize_t got = ::read(master_, bytes.data(), most);
    bytes.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    return bytes;
}

} // namespace vektnc::tncsim
