// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// One AX.25 connected-mode link, the state machine of AX.25 2.2 over either version: SABM and
// modulo 8 as a 2.0 station (a KPC-3) speaks it, SABME and modulo 128 when either side asks for
// it, SREJ after an XID that offers it, the fall-back to SABM when a SABME is answered DM or
// FRMR. Pure: frames and clock ticks in, frames and events out through Ax25Output.

#include "ax25/link_event.h"
#include "ax25/settings.h"

#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vektnc {

// Frames the stack dropped, by why.
struct Ax25Counters {
    std::size_t badAddress = 0;
    std::size_t tooManyDigipeaters = 0;
    std::size_t shortControl = 0;
    std::size_t unknownControl = 0;
    std::size_t tooLong = 0;
    std::size_t badSequence = 0; // an N(R) outside the frames in flight
    std::size_t unexpected = 0;  // well formed, but of no meaning in the link's state
};

enum class Ax25LinkState : std::uint8_t {
    Disconnected,
    AwaitingConnection,
    AwaitingRelease,
    Connected,
    TimerRecovery,
};

const char* Ax25LinkStateName(Ax25LinkState state);

class Ax25Link {
public:
    // `path` is the way to the far station, in the order of our frames.
    Ax25Link(const Ax25LinkKey& key, const Ax25Path& path, const Ax25Settings& settings,
             Ax25Output& output, Ax25Counters& counters);

    void connect(Ax25Millis now);
    // A SABM or SABME from the far station, accepted.
    void accept(const Ax25Frame& request, Ax25Millis now);
    void disconnect(Ax25Millis now);
    // Data of any length, sent in I frames of at most the I-field limit.
    void send(std::string_view data, Ax25Millis now);
    // The layer above cannot take data: RNR while it lasts.
    void setOwnBusy(bool busy, Ax25Millis now);
    void receive(const Ax25Frame& frame, Ax25Millis now);
    void tick(Ax25Millis now);
    void applySettings(const Ax25Settings& settings) { settings_ = settings; }

    std::optional<Ax25Millis> nextDeadline() const;
    Ax25LinkState state() const { return state_; }
    Ax25Modulo modulo() const { return modulo_; }
    bool selectiveReject() const { return srejEnabled_; }
    // I frames queued or sent and not yet acknowledged.
    std::size_t outstanding() const;
    const Ax25Path& path() const { return path_; }
    const Ax25LinkKey& key() const { return key_; }

private:
    unsigned modulus() const { return static_cast<unsigned>(modulo_); }
    unsigned next(unsigned n) const { return (n + 1) % modulus(); }
    unsigned distance(unsigned from, unsigned to) const {
        return (to + modulus() - from) % modulus();
    }
    unsigned window() const;
    std::size_t sendLimit() const;
    bool acknowledges(unsigned nr) const;

    // A frame of this link's addresses and path, and its bytes handed to the output.
    Ax25Frame frameOf(Ax25Kind kind, Ax25Role role, bool pollFinal) const;
    void send(const Ax25Frame& frame);
    void transmit(Ax25Kind kind, Ax25Role role, bool pollFinal, std::string_view info = {});
    void transmitI(unsigned ns, bool poll);
    void transmitSupervisory(Ax25Kind kind, Ax25Role role, bool pollFinal, unsigned nr);
    void acknowledge(Ax25Role role, bool pollFinal);
    void enquire(Ax25Millis now);

    void startT1(Ax25Millis now);
    void startT3(Ax25Millis now);
    void t1Expired(Ax25Millis now);

    void resetSequence();
    void requestConnection(Ax25Kind kind, Ax25Millis now);
    void reestablish(Ax25Millis now);
    void connectedBy(Ax25Kind request);
    void end(Ax25EventKind kind, Ax25Reason reason);

    void receiveInTransfer(const Ax25Frame& frame, Ax25Millis now);
    void receiveI(const Ax25Frame& frame, Ax25Millis now);
    void receiveSupervisory(const Ax25Frame& frame, Ax25Millis now);
    void receiveXid(const Ax25Frame& frame);
    void releaseUpTo(unsigned nr);
    void checkAcknowledged(unsigned nr, Ax25Millis now);
    void retransmitFromAcknowledged();
    void deliver(std::string_view data);
    void pump(Ax25Millis now);
    void reportOutstanding();
    void setPeerBusy(bool busy);

    Ax25LinkKey key_;
    Ax25Path path_;
    Ax25Settings settings_;
    Ax25Output& output_;
    Ax25Counters& counters_;

    Ax25LinkState state_ = Ax25LinkState::Disconnected;
    Ax25Modulo modulo_ = Ax25Modulo::Eight;
    bool offering22_ = false; // a SABME is out, answered DM or FRMR means a 2.0 station
    bool everConnected_ = false;
    bool exchanged_ = false; // I frames went either way since the link came up
    unsigned vs_ = 0, va_ = 0, vr_ = 0;
    unsigned rc_ = 0;
    bool peerBusy_ = false;
    bool ownBusy_ = false;
    bool discardedWhileBusy_ = false;
    bool rejectSent_ = false;
    bool srejSent_ = false;
    bool srejEnabled_ = false;
    bool ackPending_ = false;
    std::optional<unsigned> peerWindow_;
    std::optional<std::size_t> peerIField_;
    std::optional<Ax25Millis> t1_, t2_, t3_;

    std::deque<std::string> queue_;                // not yet sent
    std::vector<std::string> sent_;                // by N(S), sent and not acknowledged
    std::vector<std::optional<std::string>> held_; // by N(S), taken out of order after an SREJ
    std::size_t reported_ = 0;
    std::string scratch_;
};

} // namespace vektnc
