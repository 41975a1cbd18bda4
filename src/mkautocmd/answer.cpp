// SPDX-License-Identifier: GPL-2.0-or-later
#include "answer.h"

#include <algorithm>
#include <cerrno>
#include <string_view>
#include <unistd.h>

namespace vektnc::mkautocmd {

namespace {

constexpr char Escape = '\x1b';

// The length of the escape sequence at the start of `keys`: a control sequence (ESC [ ... final
// byte, as arrows and function keys send), ESC O and one byte, or ESC and one key (Alt with
// that key). A lone ESC is the Esc key.
std::size_t escapeSequenceLength(std::string_view keys) {
    if (keys.size() < 2) return keys.size();
    if (keys[1] == 'O') return std::min<std::size_t>(3, keys.size());
    if (keys[1] != '[') return 2;
    std::size_t end = 2;
    while (end < keys.size() && (keys[end] < '\x40' || keys[end] > '\x7e')) ++end;
    return std::min(end + 1, keys.size());
}

} // namespace

KeyAnswer ReadAnswer(int fd, bool singleKeys) {
    char buffer[64];
    // From a pipe only one byte at a time, so that nothing after the answer is taken.
    const std::size_t wanted = singleKeys ? sizeof buffer : 1;
    for (;;) {
        const ssize_t got = ::read(fd, buffer, wanted);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return {Answer::ReadError, errno};
        if (got == 0) return {Answer::EndOfInput};
        std::string_view keys(buffer, static_cast<std::size_t>(got));
        while (!keys.empty()) {
            // The letters of an escape sequence (an arrow, a function key, Alt with a letter)
            // are no answer.
            if (singleKeys && keys[0] == Escape) {
                keys.remove_prefix(escapeSequenceLength(keys));
                continue;
            }
            if (keys[0] == 'y' || keys[0] == 'Y') return {Answer::Yes};
            if (keys[0] == 'n' || keys[0] == 'N') return {Answer::No};
            keys.remove_prefix(1);
        }
    }
}

} // namespace vektnc::mkautocmd
