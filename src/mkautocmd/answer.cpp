#include "answer.h"

#include "single_key_mode.h"

#include <cerrno>
#include <unistd.h>

namespace vektnc::mkautocmd {

KeyAnswer readAnswer(int fd) {
    const SingleKeyMode mode(fd);
    char keys[64];
    // From a pipe only one byte at a time, so that nothing after the answer is taken.
    const std::size_t wanted = mode.active() ? sizeof keys : 1;
    for (;;) {
        const ssize_t got = ::read(fd, keys, wanted);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return {Answer::ReadError, errno};
        if (got == 0) return {Answer::EndOfInput};
        // A key that sends an escape sequence (an arrow, a function key, Alt with a letter)
        // arrives whole in one read: its letters are no answer.
        if (mode.active() && keys[0] == '\x1b') continue;
        for (ssize_t i = 0; i < got; ++i) {
            if (keys[i] == 'y' || keys[i] == 'Y') return {Answer::Yes};
            if (keys[i] == 'n' || keys[i] == 'N') return {Answer::No};
        }
    }
}

} // namespace vektnc::mkautocmd
