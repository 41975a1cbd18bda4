// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The program's side of a real serial back end in the tests: reading as the main loop does,
// sleeping on the driver's wake-up, and the link notices.

#include "com/com_driver.h"
#include "platform/events/wake_event.h"

#include <chrono>
#include <optional>
#include <poll.h>
#include <string>

namespace vektnc {

// Bytes 1..255 over and over: every value a received byte can have (0 reads as "nothing"),
// or with NUL, 0..255.
inline std::string BytePattern(std::size_t size, bool withNul = false) {
    std::string bytes;
    for (std::size_t i = 0; i < size; ++i)
        bytes.push_back(static_cast<char>(withNul ? i % 256 : 1 + i % 255));
    return bytes;
}

// Sleeps on the driver's wake-up as the main loop does, until `count` bytes have come (a NUL
// among them) or nothing has for `quiet`.
inline std::string ReadFromDriver(ComDriver& com, std::size_t count,
                                  std::chrono::milliseconds quiet = std::chrono::seconds(3)) {
    std::string got;
    while (got.size() < count) {
        for (std::uint8_t byte = 0; got.size() < count && com.takeReceived(1, byte);)
            got.push_back(static_cast<char>(byte));
        if (got.size() >= count) break;
        if (!com.armWake(1)) continue;
        pollfd wake{com.wakeFd(), POLLIN, 0};
        const bool woken = ::poll(&wake, 1, static_cast<int>(quiet.count())) > 0;
        com.disarmWake(1);
        if (!woken) break;
        ClearWakeFd(com.wakeFd());
    }
    return got;
}

// The next link notice of port 1, waiting up to `limit`.
inline std::optional<std::string>
WaitForNotice(ComDriver& com, std::chrono::milliseconds limit = std::chrono::seconds(5)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (auto notice = com.takeLinkNotice(1)) return notice;
        pollfd wake{com.wakeFd(), POLLIN, 0};
        ::poll(&wake, 1, 100);
        ClearWakeFd(com.wakeFd());
    }
    return std::nullopt;
}

} // namespace vektnc
