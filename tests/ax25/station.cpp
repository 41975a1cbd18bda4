// SPDX-License-Identifier: GPL-2.0-or-later
#include "station.h"

namespace vektnc {

std::string DescribeAx25(const Ax25Frame& frame) {
    std::string text = Ax25KindName(frame.kind);
    text += frame.role == Ax25Role::Command ? " c" : frame.role == Ax25Role::Response ? " r" : " l";
    if (frame.pollFinal) text += frame.role == Ax25Role::Response ? " F" : " P";
    if (frame.kind == Ax25Kind::I) text += " S" + std::to_string(frame.ns);
    if (frame.kind == Ax25Kind::I || frame.kind == Ax25Kind::RR || frame.kind == Ax25Kind::RNR ||
        frame.kind == Ax25Kind::REJ || frame.kind == Ax25Kind::SREJ) {
        text += " R" + std::to_string(frame.nr);
    }
    if (frame.kind == Ax25Kind::I || frame.kind == Ax25Kind::UI) text += " '" + frame.info + "'";
    return text;
}

std::string DescribeAx25(const Ax25Event& event) {
    static const char* const reasons[] = {"",         " local",   " peer-disc",
                                          " peer-dm", " retries", " busy"};
    const std::string reason = reasons[static_cast<int>(event.reason)];
    switch (event.kind) {
    case Ax25EventKind::Connected: return event.incoming ? "connected in" : "connected";
    case Ax25EventKind::ConnectFailed: return "connect failed" + reason;
    case Ax25EventKind::Disconnected: return "disconnected" + reason;
    case Ax25EventKind::ConnectRefused: return "refused " + Ax25AddressText(event.key.remote);
    case Ax25EventKind::DataReceived: return "data '" + std::string(event.data) + "'";
    case Ax25EventKind::PeerBusy: return event.busy ? "peer busy" : "peer ready";
    case Ax25EventKind::FramesOutstanding: return "outstanding " + std::to_string(event.count);
    }
    return "?";
}

void Ax25Recorder::linkEvent(const Ax25Event& event) {
    if (event.kind == Ax25EventKind::DataReceived) data += event.data;
    if (event.kind == Ax25EventKind::FramesOutstanding && !outstandingEvents) return;
    events.push_back(DescribeAx25(event));
}

bool Ax25Recorder::admit(const Ax25LinkKey& key, const Ax25Path& path) {
    std::string text = Ax25AddressText(key.remote);
    for (std::size_t i = 0; i < path.count; ++i) {
        text += (i == 0 ? " via " : ",") + Ax25AddressText(path.hops[i].address);
    }
    asked.push_back(text);
    return admitting;
}

Ax25Station::Ax25Station()
    : me(*ParseAx25Address("N0CALL")), peer(*ParseAx25Address("N0KN-1")), key{me, peer} {
    stack.setLocalCalls({me});
    stack.setIncoming(true, 2);
    Ax25Settings settings;
    settings.frackMs = 3000;
    settings.respTimeMs = 500;
    settings.checkMs = 60000;
    settings.retries = 3;
    settings.maxFrame = 4;
    stack.setSettings(settings);
}

void Ax25Station::fromPeer(Ax25Kind kind, Ax25Role role, bool pollFinal, unsigned ns, unsigned nr,
                           const std::string& info) {
    Ax25Frame frame;
    frame.destination = me;
    frame.source = peer;
    frame.path = pathIn;
    frame.role = role;
    frame.kind = kind;
    frame.pollFinal = pollFinal;
    frame.ns = static_cast<std::uint8_t>(ns);
    frame.nr = static_cast<std::uint8_t>(nr);
    frame.info = info;
    fromPeer(frame);
}

void Ax25Station::fromPeer(const Ax25Frame& frame) {
    std::string bytes;
    AppendAx25Frame(frame, modulo(), bytes);
    stack.receive(bytes, now);
}

Ax25Modulo Ax25Station::modulo() const {
    const Ax25Link* link = stack.link(key);
    return link ? link->modulo() : lastModulo_;
}

Ax25LinkState Ax25Station::state() const {
    const Ax25Link* link = stack.link(key);
    return link ? link->state() : Ax25LinkState::Disconnected;
}

std::string Ax25Station::sent() {
    std::string text;
    const Ax25Modulo m = modulo();
    for (const std::string& bytes : out.frames) {
        Ax25Frame frame;
        if (!text.empty()) text += ", ";
        text += DecodeAx25Frame(bytes, m, frame) == Ax25DecodeError::None ? DescribeAx25(frame)
                                                                          : "undecodable";
    }
    out.frames.clear();
    lastModulo_ = m;
    return text;
}

std::string Ax25Station::events() {
    std::string text;
    for (const std::string& e : out.events) text += (text.empty() ? "" : ", ") + e;
    out.events.clear();
    return text;
}

Ax25Millis Ax25Station::runTimer() {
    lastModulo_ = modulo();
    const auto due = stack.nextDeadline();
    if (!due) return -1;
    const Ax25Millis passed = *due - now;
    now = *due;
    stack.tick(now);
    return passed;
}

} // namespace vektnc
