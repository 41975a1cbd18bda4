// SPDX-License-Identifier: GPL-2.0-or-later
#include "fake_kiss_tnc.h"

#include <unistd.h>

namespace vektnc {

// Plays a KISS modem with a far station behind it on the descriptor fd. Each pump() reads what the
// host wrote, notes KISS commands, passes decoded frames to far, lets its timers run and writes
// out what waits in toHost.
FakeKissTnc::FakeKissTnc() {
    far.setLocalCalls({key.local});
    Ax25Settings settings;
    settings.respTimeMs = 0;
    far.setSettings(settings);
}

void FakeKissTnc::linkEvent(const Ax25Event& event) {
    if (event.kind == Ax25EventKind::DataReceived) received += event.data;
}

bool FakeKissTnc::pump(std::int64_t now) {
    char bytes[4096];
    for (;;) {
        const ssize_t n = ::read(fd, bytes, sizeof bytes);
        if (n == 0) return false;
        if (n < 0) break;
        const std::string_view got(bytes, static_cast<std::size_t>(n));
        for (std::size_t i = 0; i + 1 < got.size(); ++i) {
            const auto type = static_cast<unsigned char>(got[i + 1]);
            // A low half of 0 in the type byte marks a data frame: C0 01 1E is noted, C0 00 is
            // not.
            if (got[i] == '\xC0' && type != 0xC0 && (type & 0x0F) != 0) {
                commands += got.substr(i, 3);
            }
        }
        decoder.push(got, [&](std::string_view frame) { far.receive(frame, now); });
    }
    far.tick(now);
    while (!toHost.empty()) {
        const ssize_t n = ::write(fd, toHost.data(), toHost.size());
        // What could not be written stays in toHost for the next pump.
        if (n <= 0) break;
        toHost.erase(0, static_cast<std::size_t>(n));
    }
    return true;
}

} // namespace vektnc
