// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The air of a KISS TNC: our own AX.25 link layer (ax25/stack.h) under the interpreter, its
// frames through KISS on one port (pure: bytes in and out, time from outside). The
// interpreter's AX.25 settings feed the link layer; TXDELAY, PERSIST, SLOTTIME, TXTAIL and
// FULLDUP go to the TNC as KISS commands, all at the start and each again when it changes.
// Every frame heard is given to the interpreter for the monitor and the heard lists.
//
// The byte stream to the TNC is the caller's: fromTnc() with what it reads, toTnc() what waits
// to be written; tncUp() when a stream is there (again), which sends the parameters anew, and
// tncDown() when it has gone: frames meanwhile are lost as on a silent channel, and the links
// run their timers as they would.

#include "ax25/stack.h"
#include "kiss/kiss.h"
#include "kpc3/air.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vektnc {

class KissAir : public kpc3::Air, private Ax25Output {
public:
    explicit KissAir(unsigned kissPort);

    void attach(kpc3::AirEvents& events) { events_ = &events; }

    // kpc3::Air.
    void configure(const kpc3::AirSettings& settings) override;
    void registerCall(std::string_view call) override;
    void connect(const kpc3::Link& link, const std::vector<std::string>& via) override;
    void accept(const kpc3::Link& link) override;
    void refuse(const kpc3::Link& link) override;
    void disconnect(const kpc3::Link& link) override;
    void send(const kpc3::Link& link, std::string_view data) override;
    void sendUnproto(const kpc3::UnprotoFrame& frame) override;

    // The time the next request is made at (the requests carry none).
    void advanceTo(std::int64_t now) { now_ = std::max(now_, now); }
    void tncUp();
    void tncDown();
    void fromTnc(std::string_view bytes, std::int64_t now);
    // What waits to go to the TNC; the caller erases what it has written.
    std::string& toTnc() { return out_; }
    bool sending() const { return !out_.empty(); }
    void tick(std::int64_t now);
    // When tick() next has something to do; -1 for never.
    std::int64_t nextDeadline() const;
    // The terminal holds the TNC: the links say RNR until it lets go.
    void holdReceived(bool held);

    const Ax25Counters& ax25Counters() const { return stack_.counters(); }
    const KissCounters& kissCounters() const { return decoder_.counters(); }

private:
    // Ax25Output.
    void transmit(std::string_view frame) override;
    void linkEvent(const Ax25Event& event) override;
    bool admit(const Ax25LinkKey& key, const Ax25Path& path) override;

    void hear(std::string_view frame);
    void sendParameters(bool all);
    std::optional<Ax25LinkKey> keyOf(const kpc3::Link& link) const;

    unsigned port_;
    Ax25Stack stack_{*this};
    KissDecoder decoder_;
    kpc3::AirEvents* events_ = nullptr;
    kpc3::AirSettings settings_;
    std::optional<kpc3::AirSettings> sentToTnc_; // the parameters the TNC was last given
    std::string out_;
    bool up_ = false;
    std::int64_t now_ = 0;
    std::optional<bool> admitted_; // the interpreter's answer to an incoming connect
    bool admitting_ = false;
    Ax25Frame heard_;
};

} // namespace vektnc
