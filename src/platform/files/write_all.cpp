/*
 * Writes the whole of a text to a descriptor, through short writes, interruptions and a
 * non-blocking descriptor that is full.
 */
#include "platform/files/write_all.h"

#include <cerrno>
#include <poll.h>
#include <unistd.h>

namespace vektnc {

int WriteAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = write(fd, text.data(), text.size());
        if (n > 0) {
            text.remove_prefix(static_cast<std::size_t>(n));
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd p{fd, POLLOUT, 0};
            // The result is not looked at, since the next write tells.
            poll(&p, 1, -1);
        } else if (n < 0 && errno != EINTR) {
            return errno;
        }
    }
    return 0;
}

} // namespace vektnc
