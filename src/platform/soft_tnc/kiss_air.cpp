// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/soft_tnc/kiss_air.h"

#include "platform/soft_tnc/heard_frame.h"

#include <algorithm>

namespace vektnc {

namespace {

// Stands between the interpreter, which names stations as text, and the AX.25 stack, which works
// with parsed addresses. Requests are parsed and handed to the stack; the stack calls back through
// transmit(), linkEvent() and admit(), and those turn its results into KISS bytes in out_ or
// events for the interpreter. Requests run at the time in now_, so the caller must advance it
// before making them. Bytes stay in out_ until the caller has written and erased them.
std::string callText(const Ax25Address& address) {
    return Ax25AddressText(address);
}

kpc3::Link linkOf(const Ax25LinkKey& key) {
    return {callText(key.local), callText(key.remote)};
}

// Running out of retries and having no reason at all both come out as RetryExceeded.
kpc3::LinkEnd endOf(Ax25Reason reason) {
    switch (reason) {
    case Ax25Reason::Local: return kpc3::LinkEnd::Requested;
    case Ax25Reason::PeerDisc:
    case Ax25Reason::PeerDm: return kpc3::LinkEnd::FarEnd;
    case Ax25Reason::Busy: return kpc3::LinkEnd::Busy;
    case Ax25Reason::RetryExceeded:
    case Ax25Reason::None: break;
    }
    return kpc3::LinkEnd::RetryExceeded;
}

// One call that does not parse, or one more than the path takes, voids the whole path, so that no
// frame goes out by a shortened route. An empty list gives an empty path, which is valid.
std::optional<Ax25Path> pathOf(const std::vector<std::string>& via) {
    Ax25Path path;
    for (const std::string& call : via) {
        const auto address = ParseAx25Address(call);
        if (!address || !path.push(*address)) return std::nullopt;
    }
    return path;
}

} // namespace

KissAir::KissAir(unsigned kissPort) : port_(kissPort), decoder_(kissPort, Ax25MaxFrame) {
    // The interpreter decides on USERS and CONOK; the stack asks it through admit().
    stack_.setIncoming(true, 26);
}

// ---- the interpreter's requests

void KissAir::configure(const kpc3::AirSettings& settings) {
    settings_ = settings;
    // Starts from the stack's present settings, so the fields not set below keep their values.
    Ax25Settings link = stack_.settings();
    // The settings count in different units: frack 4 becomes 4000 ms, resptime 5 becomes 500 ms
    // and check 30 becomes 300000 ms. FRACK is held to at least one second, so the retry timer
    // cannot be zero.
    link.frackMs = std::max(1, settings.frack) * Ax25Millis{1000};
    link.respTimeMs = std::max(0, settings.resptime) * Ax25Millis{100};
    link.checkMs = std::max(0, settings.check) * Ax25Millis{10000};
    link.retries = static_cast<unsigned>(std::max(0, settings.retry));
    // Seven is the largest window that modulo-8 sequence numbers allow.
    link.maxFrame = static_cast<unsigned>(std::clamp(settings.maxframe, 1, 7));
    stack_.setSettings(link);
    // With the TNC down nothing is queued; tncUp() sends the full set later.
    if (up_) sendParameters(false);
}

void KissAir::registerCall(std::string_view call) {
    const auto address = ParseAx25Address(call);
    // A call that does not parse leaves the stack's calls as they were, and the event below
    // reports the failure.
    if (address) stack_.setLocalCalls({*address});
    if (events_) events_->registered(call, address.has_value());
}

std::optional<Ax25LinkKey> KissAir::keyOf(const kpc3::Link& link) const {
    const auto local = ParseAx25Address(link.local);
    const auto remote = ParseAx25Address(link.remote);
    if (!local || !remote) return std::nullopt;
    return Ax25LinkKey{*local, *remote};
}

void KissAir::connect(const kpc3::Link& link, const std::vector<std::string>& via) {
    const auto key = keyOf(link);
    const auto path = pathOf(via);
    // The stack never learns of such a link and could not report its end, so the interpreter is
    // told here; otherwise it would wait for an answer that cannot come.
    if (!key || !path) {
        if (events_) events_->linkDown(link, kpc3::LinkEnd::RetryExceeded);
        return;
    }
    stack_.connect(*key, *path, now_);
}

void KissAir::accept(const kpc3::Link&) {
    // Counts only while admit() is waiting for the answer; at other times it does nothing.
    if (admitting_) admitted_ = true;
}

void KissAir::refuse(const kpc3::Link& link) {
    // Inside admit() this is the answer to the caller. At any other time it ends the link through
    // the stack.
    if (admitting_) {
        admitted_ = false;
    } else if (const auto key = keyOf(link)) {
        stack_.disconnect(*key, now_);
    }
}

void KissAir::disconnect(const kpc3::Link& link) {
    if (const auto key = keyOf(link)) stack_.disconnect(*key, now_);
}

void KissAir::send(const kpc3::Link& link, std::string_view data) {
    if (const auto key = keyOf(link)) stack_.send(*key, data, now_);
}

void KissAir::sendUnproto(const kpc3::UnprotoFrame& frame) {
    const auto from = ParseAx25Address(frame.from);
    const auto to = ParseAx25Address(frame.to);
    const auto path = pathOf(frame.via);
    // A frame with an unusable address or path is dropped without an event.
    if (from && to && path) stack_.sendUnproto(*from, *to, *path, Ax25PidNoLayer3, frame.data);
}

void KissAir::holdReceived(bool held) {
    stack_.setBusy(held, now_);
}

// ---- the TNC's side

void KissAir::tncUp() {
    up_ = true;
    sendParameters(true);
}

void KissAir::tncDown() {
    up_ = false;
    // Drops what was not yet written, so that a new stream does not begin with the tail of an old
    // frame.
    out_.clear();
}

void KissAir::sendParameters(bool all) {
    const kpc3::AirSettings& s = settings_;
    const auto byteOf = [](int value) {
        return static_cast<std::uint8_t>(std::clamp(value, 0, 255));
    };
    // `before` is -1 when nothing was ever sent, which differs from every valid value. If only
    // txdelay goes from 30 to 40, one command is queued. The comparison uses the values before
    // byteOf() limits them to 0..255.
    const struct {
        KissCommand command;
        int value, before;
    } parameters[] = {
        {KissCommand::TxDelay, s.txdelay, sentToTnc_ ? sentToTnc_->txdelay : -1},
        {KissCommand::Persist, s.persist, sentToTnc_ ? sentToTnc_->persist : -1},
        {KissCommand::SlotTime, s.slottime, sentToTnc_ ? sentToTnc_->slottime : -1},
        {KissCommand::TxTail, s.txtail, sentToTnc_ ? sentToTnc_->txtail : -1},
        {KissCommand::FullDuplex, s.fulldup ? 1 : 0,
         sentToTnc_ ? (sentToTnc_->fulldup ? 1 : 0) : -1},
    };
    for (const auto& p : parameters) {
        if (all || p.value != p.before) AppendKissCommand(port_, p.command, byteOf(p.value), out_);
    }
    sentToTnc_ = settings_;
}

void KissAir::fromTnc(std::string_view bytes, std::int64_t now) {
    // Set before decoding, because the stack's callbacks during push() may lead to requests that
    // use now_.
    now_ = now;
    decoder_.push(bytes, [&](std::string_view frame) {
        // The monitor gets the frame before the stack acts on it, so it appears ahead of the
        // events it causes and is read in the modulo the link had when it arrived.
        hear(frame);
        stack_.receive(frame, now_);
    });
}

void KissAir::tick(std::int64_t now) {
    now_ = now;
    stack_.tick(now);
}

std::int64_t KissAir::nextDeadline() const {
    const auto due = stack_.nextDeadline();
    return due ? *due : -1;
}

void KissAir::transmit(std::string_view frame) {
    // Without a TNC the frame is discarded, not kept for later; the stack's timers decide about
    // repeating it.
    if (up_) AppendKissFrame(port_, frame, out_);
}

// The monitor's view of a frame: in the modulo of our link with its sender, if there is one.
void KissAir::hear(std::string_view frame) {
    if (!events_) return;
    // Decoding takes two steps because the length of the control field depends on the link, and
    // the link is known only from the addresses.
    std::size_t controlAt = 0;
    if (DecodeAx25Addresses(frame, heard_, controlAt) != Ax25DecodeError::None) return;
    // The key is our end first, then the peer: for a received frame, destination and then source.
    // Frames between other stations find no link and are read as modulo 8.
    const Ax25Link* link = stack_.link({heard_.destination, heard_.source});
    const Ax25Modulo modulo = link ? link->modulo() : Ax25Modulo::Eight;
    if (DecodeAx25Control(frame, controlAt, modulo, heard_) != Ax25DecodeError::None) return;
    events_->heard(HeardFrameOf(heard_));
}

// ---- what the link layer tells

bool KissAir::admit(const Ax25LinkKey& key, const Ax25Path& path) {
    if (!events_) return false;
    // The way the caller's frames came, as heard: the way back turned round, every hop passed.
    kpc3::Path via;
    // Hops heard as A, B are handed over as B, A.
    for (std::size_t i = path.count; i > 0; --i)
        via.push_back({callText(path.hops[i - 1].address), true});
    // The answer must come from accept() or refuse() during the incoming() call. The old answer is
    // cleared first, and no answer counts as a refusal.
    admitting_ = true;
    admitted_.reset();
    events_->incoming(linkOf(key), via);
    admitting_ = false;
    return admitted_.value_or(false);
}

void KissAir::linkEvent(const Ax25Event& event) {
    if (!events_) return;
    const kpc3::Link link = linkOf(event.key);
    switch (event.kind) {
    case Ax25EventKind::Connected:
        // An outgoing link is announced here; an incoming one was already presented by admit().
        if (!event.incoming) events_->linkUp(link); // an incoming one the interpreter took
        break;
    case Ax25EventKind::ConnectFailed:
    case Ax25EventKind::Disconnected: events_->linkDown(link, endOf(event.reason)); break;
    case Ax25EventKind::DataReceived: events_->received(link, event.data); break;
    case Ax25EventKind::FramesOutstanding:
        events_->outstanding(link, static_cast<int>(event.count));
        break;
    case Ax25EventKind::ConnectRefused:
    case Ax25EventKind::PeerBusy: break;
    }
}

} // namespace vektnc
