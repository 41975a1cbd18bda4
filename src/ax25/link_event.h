// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// What the link layer tells the layer above, and where its frames go.

#include "ax25/frame.h"

#include <compare>
#include <cstddef>
#include <string_view>

namespace vektnc {

// A link is one pair of stations: our call it was made with, and the far call.
struct Ax25LinkKey {
    Ax25Address local;
    Ax25Address remote;

    auto operator<=>(const Ax25LinkKey&) const = default;
};

enum class Ax25EventKind : std::uint8_t {
    Connected,         // up, as asked or from the far station (`incoming`)
    ConnectFailed,     // not answered within N2 retries (`reason` RetryExceeded) or refused (Busy)
    Disconnected,      // down: asked here, by the far station, or lost
    ConnectRefused,    // a station asked to connect while incoming connects are off or full
    DataReceived,      // `data`, in order, each byte once
    PeerBusy,          // the far station's receiver is busy (`busy`) or ready again
    FramesOutstanding, // `count` I frames queued or unacknowledged changed
};

enum class Ax25Reason : std::uint8_t {
    None,
    Local,         // this side ended it
    PeerDisc,      // the far station sent DISC
    PeerDm,        // the far station sent DM
    RetryExceeded, // N2 retries without an answer
    Busy,          // the far station answered the connect with DM
};

struct Ax25Event {
    Ax25Event(Ax25EventKind eventKind, const Ax25LinkKey& link) : kind(eventKind), key(link) {}

    Ax25EventKind kind;
    Ax25LinkKey key;
    Ax25Reason reason = Ax25Reason::None;
    bool incoming = false;
    bool busy = false;
    std::size_t count = 0;
    const Ax25Path* path = nullptr; // Connected, ConnectRefused: the way to the far station
    std::string_view data;          // DataReceived: valid during the call only
};

// The link layer's way out. Neither call may come back into the stack.
class Ax25Output {
public:
    virtual ~Ax25Output() = default;
    virtual void transmit(std::string_view frame) = 0;
    virtual void linkEvent(const Ax25Event& event) = 0;
    // A station asks to connect (`path` the way back to it) and the stack's own limits let it:
    // whether the layer above takes it. Refused, it is answered DM.
    virtual bool admit(const Ax25LinkKey& key, const Ax25Path& path) {
        (void)key;
        (void)path;
        return true;
    }
};

} // namespace vektnc
