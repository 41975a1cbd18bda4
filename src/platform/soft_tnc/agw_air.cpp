// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/soft_tnc/agw_air.h"

#include "platform/soft_tnc/heard_frame.h"

#include <algorithm>
#include <cstdio>

namespace vektnc {

namespace {

// The AX.25 protocol ID for data with no layer 3 protocol. It goes with connected data (`D`) and
// UI frames (`M`, `V`); the other frames sent here carry PID 0.
constexpr std::uint8_t NoLayer3 = 0xF0;

// Looks at the bytes as text in place, so the data needs no NUL at its end.
bool contains(std::span<const std::uint8_t> data, std::string_view word) {
    const std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
    return text.find(word) != std::string_view::npos;
}

// The digipeater list of `v` and `V`: their count, then each call in a field of 10 bytes.
std::string viaFields(const std::vector<std::string>& via) {
    // The count and the loop share one limit of eight, so the first byte matches the fields that
    // follow. Two digipeaters give 1 + 2 * 10 = 21 bytes; a ninth and later ones are left out.
    const std::size_t count = std::min<std::size_t>(via.size(), 8);
    std::string data(1, static_cast<char>(count));
    for (std::size_t i = 0; i < count; ++i) {
        // Cut to 9 characters, so that the padding below adds at least one NUL and each field
        // stays exactly 10 bytes.
        const std::string_view call = std::string_view(via[i]).substr(0, AgwCallSize - 1);
        data.append(call);
        data.append(AgwCallSize - call.size(), '\0');
    }
    return data;
}

} // namespace

// Only appends to `out_`: nothing reaches the modem until the owner sends what toModem() holds.
// Frames therefore go out in the order of the put() calls.
void AgwAir::put(char kind, std::string_view from, std::string_view to, std::string_view data,
                 std::uint8_t pid) {
    AppendAgwFrame(out_, kind, from, to, data, pid);
}

void AgwAir::registerCall(std::string_view call) {
    // With no modem the call is only kept, and the interpreter is told at once that it is
    // accepted, so that it does not wait. modemUp() registers the kept call later.
    if (!up_) {
        call_ = call;
        if (events_) events_->registered(call, true);
        return;
    }
    // The old call is given up first, but `call_` keeps it until the modem accepts the new one: a
    // refusal has to know what to go back to.
    if (!call_.empty() && !kpc3::SameCall(call_, call)) put('x', call_, "");
    put('X', call, "");
    registering_.push_back({std::string(call), true});
}

// Only asks for the link. The entry made here stays down until the modem's `C` finds it in
// linkEvent(), and that is how an answer to our request is told from a station calling us.
void AgwAir::connect(const kpc3::Link& link, const std::vector<std::string>& via) {
    if (!up_) {
        // No modem to carry it: as a connect that nobody answers.
        if (events_) events_->linkDown(link, kpc3::LinkEnd::RetryExceeded);
        return;
    }
    // One link a pair of calls: asked again, the answer on its way answers both.
    if (const LinkState* known = find(link.local, link.remote)) {
        if (known->up && events_) events_->linkUp(link);
        return;
    }
    if (via.empty())
        put('C', link.local, link.remote);
    else
        put('v', link.local, link.remote, viaFields(via));
    // Adding to `links_` may move its elements, so a LinkState pointer or reference taken earlier
    // must not be used after this.
    LinkState& state = links_.emplace_back();
    state.link = link;
}

// Ends the link without telling the interpreter. As the entry is gone, the modem's later `d` finds
// nothing in linkEvent() and is ignored.
void AgwAir::refuse(const kpc3::Link& link) {
    if (LinkState* state = find(link.local, link.remote)) {
        if (up_) put('d', link.local, link.remote);
        forget(*state);
    }
}

void AgwAir::disconnect(const kpc3::Link& link) {
    LinkState* state = find(link.local, link.remote);
    if (!state) return; // no such link: nothing to end
    // No modem will send a `d` for this link, so the end is reported here.
    if (!up_) {
        forget(*state);
        if (events_) events_->linkDown(link, kpc3::LinkEnd::Requested);
        return;
    }
    // The modem drops what it still holds for a link it is told to end: the end waits until
    // the far station has it all, unless the operator asks again.
    const bool holding = state->up && outstanding(*state) > 0;
    // The first request only marks the link, and outstandingAnswer() sends the `d` once the count
    // is 0. A second request finds the mark set and goes through to the `d` at once, giving up
    // what is left.
    if (holding && !state->endWhenSent) {
        state->endWhenSent = true;
        return;
    }
    // Makes linkEvent() report the coming `d` as Requested, whatever its text says.
    state->disconnecting = true;
    put('d', link.local, link.remote);
}

void AgwAir::send(const kpc3::Link& link, std::string_view data) {
    LinkState* state = find(link.local, link.remote);
    // Data for a link that is unknown or not yet up is dropped, not kept for later.
    if (!up_ || !state || !state->up) return;
    // Each call adds one entry, and each entry becomes one `D` frame. It goes through the queue
    // even when the window has room, which keeps the order.
    state->waiting.emplace_back(data);
    pass(*state);
    reportOutstanding(*state);
}

void AgwAir::sendUnproto(const kpc3::UnprotoFrame& frame) {
    if (!up_) return;
    if (frame.via.empty())
        put('M', frame.from, frame.to, frame.data, NoLayer3);
    else
        put('V', frame.from, frame.to, viaFields(frame.via) + frame.data, NoLayer3);
}

// Starts a new conversation with nothing left of the old one: half a frame in the reader or old
// bytes in `out_` would put the new stream out of step.
void AgwAir::modemUp(std::int64_t now) {
    now_ = upAt_ = now;
    up_ = true;
    answered_ = false;
    fault_.clear();
    reader_.reset();
    out_.clear();
    registering_.clear();
    if (!call_.empty()) {
        put('X', call_, "");
        // Queued although nobody waits for it, since each `X` answer is matched to the oldest
        // entry.
        registering_.push_back({call_, false});
    }
    // Raw monitoring is a toggle that starts off on every connection.
    put('k', "", "");
    std::vector<LinkState> dropped;
    // The old links are taken out before anyone is told, so a connect() made from inside
    // linkDown() adds to the new list and does not disturb this loop.
    dropped.swap(links_);
    for (const LinkState& state : dropped)
        if (events_) events_->linkDown(state.link, kpc3::LinkEnd::Lost);
}

void AgwAir::modemDown() {
    up_ = false;
    out_.clear();
    for (LinkState& state : links_) state.lost = true;
    // Answers that can no longer come are given as accepted, as registerCall() does with no modem
    // there. The last call asked for becomes `call_`, so modemUp() registers that one.
    for (const Registration& registration : registering_)
        if (registration.tell && events_) events_->registered(registration.call, true);
    if (!registering_.empty()) call_ = registering_.back().call;
    registering_.clear();
}

bool AgwAir::fromModem(std::span<const std::uint8_t> bytes, std::int64_t now) {
    now_ = now;
    if (!fault_.empty()) return false;
    const AgwReader::Fault fault = reader_.feed(bytes, [&](const AgwFrame& f) {
        // One batch of bytes may hold more frames after the one that made the fault; they are
        // still split up but not acted on.
        if (fault_.empty()) frame(f);
    });
    // A fault already set by frame() keeps its text.
    if (fault == AgwReader::Fault::HugeLength && fault_.empty())
        fail("announced a frame of " + std::to_string(reader_.announced()) +
             " bytes: not a software TNC's AGW port?");
    return fault_.empty();
}

void AgwAir::fail(std::string text) {
    fault_ = std::move(text);
}

void AgwAir::frame(const AgwFrame& frame) {
    if (!IsAgwServerKind(frame.kind)) {
        char kind[8];
        std::snprintf(kind, sizeof kind, "0x%02X", static_cast<unsigned char>(frame.kind));
        fail(std::string("sent a frame of unknown kind ") + kind +
             ": not a software TNC's AGW port?");
        return;
    }
    // A frame of any known kind counts as the answer that tick() waits for, not only `X`.
    answered_ = true;
    switch (frame.kind) {
    case 'X': {
        if (registering_.empty()) return;
        // A copy, because the entry is erased on the next line and the callback below may add
        // others.
        const Registration registration = registering_.front();
        registering_.erase(registering_.begin());
        // Only a first data byte of 1 is acceptance; an answer without data is a refusal.
        const bool accepted = !frame.data.empty() && frame.data[0] == 1;
        if (accepted) {
            call_ = registration.call;
        } else if (!call_.empty() && !kpc3::SameCall(call_, registration.call)) {
            // The old call stays the station's: registered again.
            put('X', call_, "");
            registering_.push_back({call_, false});
        }
        if (registration.tell && events_) events_->registered(registration.call, accepted);
        return;
    }
    case 'C': linkEvent(frame, true); return;
    case 'd': linkEvent(frame, false); return;
    case 'D':
        // The modem names the sender first, so our own call is in `to` and the far station's in
        // `from`.
        if (const LinkState* state = find(frame.to, frame.from); state && state->up && events_)
            events_->received(state->link, frame.text());
        return;
    case 'Y': outstandingAnswer(frame); return;
    case 'K': {
        // Only radio port 0 is listened to. The first data byte is the modem's own and is skipped
        // before decoding.
        if (frame.port != 0 || frame.data.empty()) return;
        const std::optional<kpc3::HeardFrame> heard = DecodeHeardFrame(frame.data.subspan(1));
        if (!heard) return;
        // The modem's `C` event is not read for digipeaters, so the path of a connect request to
        // our call is kept here for linkEvent() to pass on. A newer request from the same station
        // replaces it.
        if ((heard->kind == kpc3::FrameKind::Sabm || heard->kind == kpc3::FrameKind::Sabme) &&
            kpc3::SameCall(heard->to, call_))
            callerPaths_[heard->from] = heard->via;
        if (events_) events_->heard(*heard);
        return;
    }
    default: return; // answers to questions never asked, monitoring in text
    }
}

void AgwAir::linkEvent(const AgwFrame& frame, bool up) {
    // Both events name the far station first.
    LinkState* state = find(frame.to, frame.from);
    // `C` on an entry of ours completes our connect, a repeated one is ignored, and one with no
    // entry is a station calling us.
    if (up) {
        if (state) {
            if (state->up) return;
            state->up = true;
            if (events_) events_->linkUp(state->link);
            return;
        }
        LinkState& made = links_.emplace_back();
        made.link = {std::string(frame.to), std::string(frame.from)};
        made.up = true;
        // Link and path are copied out, since the callback may change `links_` and leave `made`
        // pointing nowhere.
        const kpc3::Link link = made.link;
        kpc3::Path via;
        if (const auto path = callerPaths_.find(frame.from); path != callerPaths_.end())
            via = path->second;
        if (events_) events_->incoming(link, via);
        return;
    }
    if (!state) return;
    const bool retryOut = contains(frame.data, "RETRYOUT");
    // The order decides. An end we asked for is Requested even if the text has RETRYOUT, and
    // RETRYOUT comes before Busy. Busy is left for a link that never came up and did not time out,
    // and FarEnd for one that was up.
    kpc3::LinkEnd why = kpc3::LinkEnd::FarEnd;
    if (state->disconnecting)
        why = kpc3::LinkEnd::Requested;
    else if (retryOut)
        why = kpc3::LinkEnd::RetryExceeded;
    else if (!state->up)
        why = kpc3::LinkEnd::Busy;
    // Copied because forget() destroys the entry; by the time the interpreter hears of it the link
    // is gone, and it may connect again at once.
    const kpc3::Link link = state->link;
    forget(*state);
    if (events_) events_->linkDown(link, why);
}

void AgwAir::outstandingAnswer(const AgwFrame& frame) {
    // Our call first as Direwolf answers; the other order as the AGWPE reference gives it for
    // a link the far station started.
    LinkState* state = find(frame.from, frame.to);
    if (!state) state = find(frame.to, frame.from);
    if (!state || !state->asking) return;
    // Cleared before pass(), which asks a new question only when none is on its way.
    state->asking = false;
    state->counted = static_cast<int>(AgwNumber(frame.data));
    pass(*state); // which may ask again
    const bool sent = outstanding(*state) == 0;
    // If pass() asked again, `askAt` is already the time-out of that question and must stay.
    // Otherwise the next poll is set, or none when nothing is outstanding.
    if (!state->asking) state->askAt = sent ? -1 : now_ + PollMs;
    // The end that disconnect() put off: modem and queue are both empty, so the `d` cuts nothing
    // short.
    if (sent && state->endWhenSent && !state->disconnecting) {
        state->disconnecting = true;
        put('d', state->link.local, state->link.remote);
    }
    // Last: the interpreter may ask for more from inside.
    reportOutstanding(*state);
}

void AgwAir::ask(LinkState& state) {
    const kpc3::Link& link = state.link;
    if (state.reversed)
        put('Y', link.remote, link.local);
    else
        put('Y', link.local, link.remote);
    state.asking = true;
    // The answer counts what went before the question.
    state.counted += state.sinceAsk;
    state.sinceAsk = 0;
    // While `asking` is set this is a time-out: when it passes, tick() asks again with the calls
    // the other way round.
    state.askAt = now_ + AnswerMs;
}

// Fills the modem up to the window. With MAXFRAME 4 the window is 8: if the modem last counted 5
// and nothing went since, three frames pass and the rest wait for the next answer.
void AgwAir::pass(LinkState& state) {
    const int window = 2 * std::max(settings_.maxframe, 1);
    bool passed = false;
    while (!state.waiting.empty() && state.counted + state.sinceAsk < window) {
        put('D', state.link.local, state.link.remote, state.waiting.front(), NoLayer3);
        state.waiting.pop_front();
        ++state.sinceAsk;
        passed = true;
    }
    // One question at a time. Frames passed while one is on its way stay in `sinceAsk`, because
    // its answer may not include them.
    if (passed && !state.asking) ask(state);
}

int AgwAir::outstanding(const LinkState& state) {
    return state.counted + state.sinceAsk + static_cast<int>(state.waiting.size());
}

void AgwAir::reportOutstanding(const LinkState& state) {
    if (events_) events_->outstanding(state.link, outstanding(state));
}

bool AgwAir::tick(std::int64_t now) {
    now_ = now;
    if (!fault_.empty()) return false;
    if (!up_) return true;
    // Measured from modemUp(). A peer that sends no known frame within 5 seconds is taken for
    // something other than an AGW port.
    if (!answered_ && now - upAt_ >= AnswerMs) {
        fail("does not answer as a software TNC's AGW port");
        return false;
    }
    for (LinkState& state : links_) {
        // A link with nothing outstanding has `askAt` at -1 and is not polled.
        if (!state.up || state.askAt < 0 || now < state.askAt) continue;
        // No answer to the question in the order asked: the other order.
        if (state.asking) state.reversed = !state.reversed;
        ask(state);
    }
    return true;
}

// Must follow the conditions of tick(): a time-out added there and not here would leave the caller
// asleep past it.
std::int64_t AgwAir::nextDeadline() const {
    if (!up_ || !fault_.empty()) return -1;
    std::int64_t next = answered_ ? -1 : upAt_ + AnswerMs;
    for (const LinkState& state : links_)
        if (state.up && state.askAt >= 0 && (next < 0 || state.askAt < next)) next = state.askAt;
    return next;
}

AgwAir::LinkState* AgwAir::find(std::string_view local, std::string_view remote) {
    for (LinkState& state : links_)
        if (kpc3::SameCall(state.link.local, local) && kpc3::SameCall(state.link.remote, remote))
            return &state;
    return nullptr;
}

// `state` must be an element of `links_`, as its index is worked out from its address. Afterwards
// it and references to later elements are no longer valid.
void AgwAir::forget(const LinkState& state) {
    links_.erase(links_.begin() + (&state - links_.data()));
}

} // namespace vektnc
