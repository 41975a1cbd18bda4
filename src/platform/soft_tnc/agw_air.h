// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The air of a software modem's AGW port (pure: bytes in and out, time from outside). The modem
// runs AX.25 connected mode itself; this asks for links, data and UI frames, registers the
// station's call, and tells the interpreter what the modem reports: link events, connected
// data, every frame heard (raw monitoring, read here into heard frames), and the frames still
// outstanding on a link (asked with `Y` while any are). The modem is given at most two windows
// (MAXFRAME) of frames a link; the rest waits here, and counts as outstanding, so that the
// terminal is held meanwhile.
//
// The connection to the modem is the caller's: modemUp() when it is made, modemDown() when it
// has gone. The links it carried are told lost when the modem is back, as a TNC that was
// switched off reports nothing until it is on again. Whatever the peer sends is checked: a huge
// length, a kind no modem sends, or silence after the registration make a fault (faultText()),
// and the caller drops the connection.

#include "kpc3/air.h"
#include "platform/soft_tnc/agw_frame.h"

#include <cstdint>
#include <deque>
#include <map>
#include <span>
#include <string>
#include <vector>

namespace vektnc {

class AgwAir : public kpc3::Air {
public:
    // A modem answers a registration at once; one that has not answered within this has not
    // understood it.
    static constexpr std::int64_t AnswerMs = 5000;
    // While frames are outstanding on a link, how often the modem is asked how many.
    static constexpr std::int64_t PollMs = 300;

    void attach(kpc3::AirEvents& events) { events_ = &events; }

    // kpc3::Air.
    void configure(const kpc3::AirSettings& settings) override { settings_ = settings; }
    void registerCall(std::string_view call) override;
    void connect(const kpc3::Link& link, const std::vector<std::string>& via) override;
    void accept(const kpc3::Link&) override {}
    void refuse(const kpc3::Link& link) override;
    void disconnect(const kpc3::Link& link) override;
    void send(const kpc3::Link& link, std::string_view data) override;
    void sendUnproto(const kpc3::UnprotoFrame& frame) override;

    // The connection to the modem is made (again): the call registered, raw monitoring asked
    // for, and the links that were up before reported lost.
    void modemUp(std::int64_t now);
    void modemDown();
    bool up() const { return up_; }
    // Bytes from the modem; false on a fault.
    bool fromModem(std::span<const std::uint8_t> bytes, std::int64_t now);
    // What waits to go to the modem; the caller erases what it has sent.
    std::string& toModem() { return out_; }
    bool sending() const { return !out_.empty(); }
    // Polls and time-outs; false on a fault (no answer to the registration).
    bool tick(std::int64_t now);
    // When tick() next has something to do; -1 for never.
    std::int64_t nextDeadline() const;
    const std::string& faultText() const { return fault_; }

private:
    struct LinkState {
        kpc3::Link link;
        bool up = false;
        bool disconnecting = false; // asked of the modem
        bool endWhenSent = false;   // asked of us while frames were outstanding
        bool lost = false;          // the modem went while it was up
        int counted = 0;            // frames outstanding at the modem's last answer
        int sinceAsk = 0;           // frames sent since the question went
        bool asking = false;        // a `Y` is on its way
        bool reversed = false;      // asked with the far station's call first
        std::int64_t askAt = -1;    // when to ask next (or the time-out of the ask on its way)
        // Frames kept here until the modem holds fewer than two windows' worth: more queued
        // there would make it drop some.
        std::deque<std::string> waiting;
    };
    struct Registration {
        std::string call;
        bool tell; // the interpreter waits for the answer
    };

    void frame(const AgwFrame& frame);
    void linkEvent(const AgwFrame& frame, bool up);
    void outstandingAnswer(const AgwFrame& frame);
    void ask(LinkState& state);
    void pass(LinkState& state);
    static int outstanding(const LinkState& state);
    void reportOutstanding(const LinkState& state);
    void fail(std::string text);
    void put(char kind, std::string_view from, std::string_view to, std::string_view data = {},
             std::uint8_t pid = 0);
    LinkState* find(std::string_view a, std::string_view b);
    void forget(const LinkState& state);

    kpc3::AirEvents* events_ = nullptr;
    kpc3::AirSettings settings_;
    AgwReader reader_;
    std::string out_;
    std::string fault_;
    bool up_ = false;
    bool answered_ = false;
    std::int64_t now_ = 0;
    std::int64_t upAt_ = 0;
    std::string call_; // registered, or to be registered when the modem is there
    std::vector<Registration> registering_;
    std::vector<LinkState> links_;
    // The path of the last connect request heard for a station that calls us, by its call.
    std::map<std::string, kpc3::Path, std::less<>> callerPaths_;
};

} // namespace vektnc
