// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The link layer of one station: every link at once, keyed by (our call, far call); incoming
// connects to our calls within a limit; frames for no link answered as AX.25 asks (DM to a
// stray request, XID and TEST answered). Frames and ticks in, frames and events out.

#include "ax25/link.h"

#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace vektnc {

class Ax25Stack {
public:
    explicit Ax25Stack(Ax25Output& output) : output_(output) {}

    // For new links and, from their next timer, for the links up now.
    void setSettings(const Ax25Settings& settings);
    const Ax25Settings& settings() const { return settings_; }
    // The calls this station answers to (MYCALL and the like).
    void setLocalCalls(std::vector<Ax25Address> calls) { localCalls_ = std::move(calls); }
    // CONOK and USERS: whether a far station may connect, and how many links there may be.
    void setIncoming(bool accept, std::size_t maxLinks) {
        acceptIncoming_ = accept;
        maxLinks_ = maxLinks;
    }

    // False when that link exists already.
    bool connect(const Ax25LinkKey& key, const Ax25Path& path, Ax25Millis now);
    void disconnect(const Ax25LinkKey& key, Ax25Millis now);
    // False when there is no such link.
    bool send(const Ax25LinkKey& key, std::string_view data, Ax25Millis now);
    // The terminal holds the TNC: every link says RNR until it lets go.
    void setBusy(bool busy, Ax25Millis now);
    void sendUnproto(const Ax25Address& source, const Ax25Address& destination,
                     const Ax25Path& path, std::uint8_t pid, std::string_view info);

    // A frame from the air (no FCS: the modem checked it).
    void receive(std::string_view frame, Ax25Millis now);
    void tick(Ax25Millis now);
    // When tick is due next; nothing while no link needs a timer.
    std::optional<Ax25Millis> nextDeadline() const;

    const Ax25Link* link(const Ax25LinkKey& key) const;
    std::size_t linkCount() const { return links_.size(); }
    const Ax25Counters& counters() const { return counters_; }

private:
    bool isLocal(const Ax25Address& address) const;
    void answer(const Ax25Frame& request, Ax25Kind kind, std::string_view info = {});
    void receiveWithoutLink(const Ax25Frame& frame, Ax25Millis now);
    void count(Ax25DecodeError error);
    void sweep();

    Ax25Output& output_;
    Ax25Settings settings_;
    std::vector<Ax25Address> localCalls_;
    bool acceptIncoming_ = true;
    std::size_t maxLinks_ = 1;
    bool busy_ = false;
    std::map<Ax25LinkKey, std::unique_ptr<Ax25Link>> links_;
    Ax25Counters counters_;
    Ax25Frame frame_;
    std::string scratch_;
};

} // namespace vektnc
