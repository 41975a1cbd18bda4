// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/filesystem/write_all.h"

#include "platform/events/signal_events.h"

#include <cerrno>
#include <poll.h>
#include <unistd.h>

namespace vektnc {

// Writes what remains of the text until nothing is left, dropping the part each write took. When
// the descriptor has no room it waits in poll() without a time limit, for room or for the wake
// descriptor of SignalEvents; after that wake, or an interrupted write, it calls CheckTermination
// before trying again.
int WriteAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = write(fd, text.data(), text.size());
        if (n > 0) {
            text.remove_prefix(static_cast<std::size_t>(n));
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // A terminal that takes nothing must not keep an end request waiting.
            pollfd p[2] = {{fd, POLLOUT, 0}, {SignalEvents::WakeFd(), POLLIN, 0}};
            if (poll(p, 2, -1) > 0 && p[1].revents != 0) SignalEvents::CheckTermination();
        } else if (n < 0 && errno == EINTR) {
            SignalEvents::CheckTermination();
        } else if (n < 0) {
            return errno;
        }
    }
    return 0;
}

} // namespace vektnc
