// SPDX-License-Identifier: GPL-2.0-or-later
#include "ax25/stack.h"

#include "ax25/xid.h"

#include <algorithm>

namespace vektnc {

void Ax25Stack::setSettings(const Ax25Settings& settings) {
    settings_ = settings;
    for (auto& [key, link] : links_) link->applySettings(settings);
}

bool Ax25Stack::isLocal(const Ax25Address& address) const {
    return std::find(localCalls_.begin(), localCalls_.end(), address) != localCalls_.end();
}

const Ax25Link* Ax25Stack::link(const Ax25LinkKey& key) const {
    const auto found = links_.find(key);
    return found == links_.end() ? nullptr : found->second.get();
}

bool Ax25Stack::connect(const Ax25LinkKey& key, const Ax25Path& path, Ax25Millis now) {
    if (links_.count(key) != 0) return false;
    auto link = std::make_unique<Ax25Link>(key, path, settings_, output_, counters_);
    Ax25Link& made = *link;
    links_.emplace(key, std::move(link));
    if (busy_) made.setOwnBusy(true, now);
    made.connect(now);
    sweep();
    return true;
}

void Ax25Stack::disconnect(const Ax25LinkKey& key, Ax25Millis now) {
    const auto found = links_.find(key);
    if (found == links_.end()) return;
    found->second->disconnect(now);
    sweep();
}

bool Ax25Stack::send(const Ax25LinkKey& key, std::string_view data, Ax25Millis now) {
    const auto found = links_.find(key);
    if (found == links_.end()) return false;
    found->second->send(data, now);
    return true;
}

void Ax25Stack::setBusy(bool busy, Ax25Millis now) {
    busy_ = busy;
    for (auto& [key, link] : links_) link->setOwnBusy(busy, now);
}

void Ax25Stack::sendUnproto(const Ax25Address& source, const Ax25Address& destination,
                            const Ax25Path& path, std::uint8_t pid, std::string_view info) {
    Ax25Frame frame;
    frame.destination = destination;
    frame.source = source;
    frame.path = path;
    frame.kind = Ax25Kind::UI;
    frame.pid = pid;
    frame.info.assign(info.substr(0, Ax25MaxInfo));
    scratch_.clear();
    AppendAx25Frame(frame, Ax25Modulo::Eight, scratch_);
    output_.transmit(scratch_);
}

void Ax25Stack::count(Ax25DecodeError error) {
    switch (error) {
    case Ax25DecodeError::BadAddress: ++counters_.badAddress; break;
    case Ax25DecodeError::TooManyDigipeaters: ++counters_.tooManyDigipeaters; break;
    case Ax25DecodeError::ShortControl: ++counters_.shortControl; break;
    case Ax25DecodeError::UnknownControl: ++counters_.unknownControl; break;
    case Ax25DecodeError::TooLong: ++counters_.tooLong; break;
    case Ax25DecodeError::None: break;
    }
}

void Ax25Stack::receive(std::string_view bytes, Ax25Millis now) {
    std::size_t controlAt = 0;
    Ax25DecodeError error = DecodeAx25Addresses(bytes, frame_, controlAt);
    if (error != Ax25DecodeError::None) {
        count(error);
        return;
    }
    // Not ours, or heard before every digipeater on its way has passed it on.
    if (!isLocal(frame_.destination) || !frame_.path.allRepeated()) return;
    const Ax25LinkKey key{frame_.destination, frame_.source};
    const auto found = links_.find(key);
    Ax25Link* link = found == links_.end() ? nullptr : found->second.get();
    error = DecodeAx25Control(bytes, controlAt, link ? link->modulo() : Ax25Modulo::Eight, frame_);
    if (error != Ax25DecodeError::None) {
        count(error);
        return;
    }
    if (link) {
        link->receive(frame_, now);
        link->tick(now); // an acknowledgement due at once
    } else {
        receiveWithoutLink(frame_, now);
    }
    sweep();
}

// The answer to a frame from a station we have no link with, back along its path.
void Ax25Stack::answer(const Ax25Frame& request, Ax25Kind kind, std::string_view info) {
    Ax25Frame frame;
    frame.destination = request.source;
    frame.source = request.destination;
    frame.path = request.path.reversed();
    frame.role = Ax25Role::Response;
    frame.kind = kind;
    frame.pollFinal = request.pollFinal;
    frame.info.assign(info);
    scratch_.clear();
    AppendAx25Frame(frame, Ax25Modulo::Eight, scratch_);
    output_.transmit(scratch_);
}

void Ax25Stack::receiveWithoutLink(const Ax25Frame& frame, Ax25Millis now) {
    const bool command = frame.role != Ax25Role::Response;
    switch (frame.kind) {
    case Ax25Kind::SABM:
    case Ax25Kind::SABME: {
        if (frame.kind == Ax25Kind::SABME && !settings_.acceptVersion22) {
            answer(frame, Ax25Kind::DM); // a 2.0 station: it asks again with SABM
            return;
        }
        const Ax25LinkKey key{frame.destination, frame.source};
        const Ax25Path back = frame.path.reversed();
        if (!acceptIncoming_ || links_.size() >= maxLinks_) {
            answer(frame, Ax25Kind::DM);
            Ax25Event event{Ax25EventKind::ConnectRefused, key};
            event.path = &back;
            output_.linkEvent(event);
            return;
        }
        if (!output_.admit(key, back)) {
            answer(frame, Ax25Kind::DM);
            return;
        }
        auto link = std::make_unique<Ax25Link>(key, back, settings_, output_, counters_);
        Ax25Link& made = *link;
        links_.emplace(key, std::move(link));
        made.accept(frame, now);
        if (busy_) made.setOwnBusy(true, now);
        return;
    }
    case Ax25Kind::DISC: answer(frame, Ax25Kind::DM); return;
    case Ax25Kind::XID:
        if (command && settings_.acceptVersion22 && ParseAx25Xid(frame.info)) {
            Ax25Xid ours;
            ours.selectiveReject = true;
            ours.modulo = Ax25Modulo::OneTwentyEight;
            ours.iFieldRx =
                static_cast<std::uint16_t>(std::min(settings_.iFieldLimit, Ax25MaxInfo));
            ours.windowRx = static_cast<std::uint8_t>(std::clamp(settings_.maxFrame, 1u, 127u));
            answer(frame, Ax25Kind::XID, EncodeAx25Xid(ours));
            return;
        }
        ++counters_.unexpected;
        return;
    case Ax25Kind::TEST:
        if (command) answer(frame, Ax25Kind::TEST, frame.info);
        return;
    case Ax25Kind::UI: return; // heard; the monitor is above
    default:
        // Any other command that polls is told there is no link.
        if (command && frame.pollFinal) {
            answer(frame, Ax25Kind::DM);
        } else {
            ++counters_.unexpected;
        }
        return;
    }
}

void Ax25Stack::tick(Ax25Millis now) {
    for (auto& [key, link] : links_) {
        const auto due = link->nextDeadline();
        if (due && *due <= now) link->tick(now);
    }
    sweep();
}

std::optional<Ax25Millis> Ax25Stack::nextDeadline() const {
    std::optional<Ax25Millis> soonest;
    for (const auto& [key, link] : links_) {
        const auto due = link->nextDeadline();
        if (due && (!soonest || *due < *soonest)) soonest = due;
    }
    return soonest;
}

void Ax25Stack::sweep() {
    std::erase_if(links_, [](const auto& entry) {
        return entry.second->state() == Ax25LinkState::Disconnected;
    });
}

} // namespace vektnc
