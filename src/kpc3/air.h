// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The air under the KPC-3 command interpreter: whatever carries its links and frames (a
// simulated channel, a software modem's AGW port, our own AX.25 link layer over KISS).
//
// The interpreter asks through `Air` (link requests and frames out) and is told through
// `AirEvents` (link events and frames in). Both sides are plain calls with no time in them: the
// interpreter takes its time from its own callers, and an air that has timers of its own (T1,
// a modem's poll) is driven by whoever drives it. An air may answer a request at once, from
// inside the call, or later.
//
// A link is named by the pair of calls, as AX.25 and AGW name it. Calls are upper case, with
// the SSID after a dash and SSID 0 left out ("N0KN", "N0KN-1").

#include <string>
#include <string_view>
#include <vector>

namespace vektnc::kpc3 {

struct Link {
    std::string local;  // our call (MYCALL when the link was made)
    std::string remote; // the station at the other end
    friend bool operator==(const Link&, const Link&) = default;
};

// One digipeater of a path; `repeated` is its has-been-repeated bit in a heard frame.
struct Hop {
    std::string call;
    bool repeated = false;
    friend bool operator==(const Hop&, const Hop&) = default;
};
using Path = std::vector<Hop>;

// The AX.25 frame kinds as the monitor tells them apart.
enum class FrameKind {
    Ui,
    I,
    Rr,
    Rnr,
    Rej,
    Srej,
    Sabm,
    Sabme,
    Disc,
    Dm,
    Ua,
    Frmr,
    Xid,
    Test,
    Other
};

// A frame heard on the air, for the monitor and the heard lists. Fields an air does not know
// stay at their defaults (the counters at -1).
struct HeardFrame {
    std::string from, to;
    Path via;
    FrameKind kind = FrameKind::Ui;
    bool command = true;   // a command (else a response) in AX.25 2.0 and later
    bool version2 = false; // sent as AX.25 2.0 or later (command/response bits set)
    bool pollFinal = false;
    int ns = -1, nr = -1; // N(S) and N(R)
    int pid = -1;
    std::string data;
    friend bool operator==(const HeardFrame&, const HeardFrame&) = default;
};

// A UI frame to send.
struct UnprotoFrame {
    std::string from, to;
    std::vector<std::string> via;
    std::string data;
    friend bool operator==(const UnprotoFrame&, const UnprotoFrame&) = default;
};

// The TNC settings an air may need, in the KPC-3's own units. The interpreter gives them at
// start and again whenever one of them changes.
struct AirSettings {
    bool monitor = true;  // MONITOR: the operator watches the channel
    int frack = 3;        // FRACK: seconds to wait for an acknowledgement (T1)
    int resptime = 5;     // RESPTIME: delay of an acknowledgement, in 100 ms (T2)
    int check = 30;       // CHECK: an idle link is polled after this many 10 s (T3)
    int retry = 10;       // RETRY: tries before a link is given up (N2)
    int maxframe = 4;     // MAXFRAME: frames outstanding at most (k)
    int paclen = 128;     // PACLEN: bytes of data in a frame at most (0: 256)
    int txdelay = 30;     // TXDELAY: key-up delay, in 10 ms
    int persist = 63;     // PERSIST: p-persistence, of 255
    int slottime = 10;    // SLOTTIME: in 10 ms
    int txtail = 5;       // TXTAIL: in 10 ms
    bool fulldup = false; // FULLDUP
    friend bool operator==(const AirSettings&, const AirSettings&) = default;
};

// Why a link ended.
enum class LinkEnd {
    Requested,     // our own disconnect, done
    FarEnd,        // the other station disconnected
    Busy,          // the other station refused our connect (DM)
    RetryExceeded, // the other station stopped answering, or never answered
    Lost,          // the air itself went away (the modem stopped)
};

class Air {
public:
    virtual ~Air() = default;
    virtual void configure(const AirSettings& settings) = 0;
    // The station's call is now `call` (a call registered before may be dropped). Answered by
    // AirEvents::registered.
    virtual void registerCall(std::string_view call) = 0;
    // Answered by AirEvents::linkUp or AirEvents::linkDown, always.
    virtual void connect(const Link& link, const std::vector<std::string>& via) = 0;
    // The answers to AirEvents::incoming.
    virtual void accept(const Link& link) = 0;
    virtual void refuse(const Link& link) = 0;
    virtual void disconnect(const Link& link) = 0;
    // One frame's data on a link, at most PACLEN bytes.
    virtual void send(const Link& link, std::string_view data) = 0;
    virtual void sendUnproto(const UnprotoFrame& frame) = 0;
};

class AirEvents {
public:
    virtual ~AirEvents() = default;
    virtual void registered(std::string_view call, bool accepted) = 0;
    // A connect we asked for is answered.
    virtual void linkUp(const Link& link) = 0;
    virtual void linkDown(const Link& link, LinkEnd why) = 0;
    // A station connects to us (`via` the path its frames came by); the answer is Air::accept
    // or Air::refuse, at once.
    virtual void incoming(const Link& link, const Path& via) = 0;
    virtual void received(const Link& link, std::string_view data) = 0;
    // Every frame heard, our links' frames among them.
    virtual void heard(const HeardFrame& frame) = 0;
    // How many frames the air holds for a link not yet acknowledged (sent or waiting to be).
    virtual void outstanding(const Link& link, int frames) = 0;
};

// Calls compare without regard to case.
bool SameCall(std::string_view a, std::string_view b);
// The calls comma separated: "W0XI,N0GRG".
std::string CallList(const std::vector<std::string>& calls);

} // namespace vektnc::kpc3
