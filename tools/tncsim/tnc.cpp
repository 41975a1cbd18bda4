// SPDX-License-Identifier: GPL-2.0-or-later
#include "tnc.h"

#include "text/text_case.h"

namespace vektnc::tncsim {

namespace {
// Translates between frames on the channel and the interpreter's link events. Frames from other
// stations are first reported as heard, and those addressed to our call then become link events.
// In the other direction the interpreter calls the Air methods, which build frames for the output.
// paths_ and connecting_ carry each link's route and unanswered connect between the two
// directions. Entry points that take a time store it in now_ before calling the interpreter,
// because connect() is given none.
kpc3::FrameKind kindOf(FrameType type) {
    switch (type) {
    case FrameType::Unproto: return kpc3::FrameKind::Ui;
    case FrameType::Connect: return kpc3::FrameKind::Sabm;
    case FrameType::Accept: return kpc3::FrameKind::Ua;
    case FrameType::Busy: return kpc3::FrameKind::Dm;
    case FrameType::Data: return kpc3::FrameKind::I;
    case FrameType::Disconnect: return kpc3::FrameKind::Disc;
    }
    return kpc3::FrameKind::Other;
}

// "IAH*,LAG" as hops.
kpc3::Path pathOf(std::string_view via) {
    kpc3::Path path;
    for (std::string_view call = kpc3::NextWord(via); !call.empty(); call = kpc3::NextWord(via)) {
        const bool repeated = call.back() == '*';
        if (repeated) call.remove_suffix(1);
        path.push_back({UpperCase(call), repeated});
    }
    return path;
}

// retryMs is left out because Tnc itself times unanswered connects, in tick().
kpc3::Options interpreterOptions(const TncOptions& options) {
    return {options.mycall, options.pactimeMs, options.model, options.localTime};
}
} // namespace

Tnc::Tnc(const TncOptions& options, TncOutput& output)
    : retryMs_(options.retryMs), output_(output),
      interpreter_(interpreterOptions(options), output, *this) {
    // Started in the body, when paths_ and connecting_ exist too, since the interpreter may call
    // back into this object.
    interpreter_.start();
}

void Tnc::fromTerminal(std::string_view bytes, std::int64_t now) {
    now_ = now;
    interpreter_.fromTerminal(bytes, now);
}

void Tnc::fromAir(const Frame& frame, std::int64_t now) {
    now_ = now;
    if (kpc3::SameCall(frame.from, mycall())) return;
    kpc3::HeardFrame heard;
    heard.from = UpperCase(frame.from);
    heard.to = UpperCase(frame.to);
    heard.via = pathOf(frame.via);
    heard.kind = kindOf(frame.type);
    heard.data = frame.data;
    interpreter_.heard(heard);
    if (!kpc3::SameCall(frame.to, mycall())) return;
    const kpc3::Link link{mycall(), UpperCase(frame.from)};
    // True only while a connect to this call is waiting, and it ends that wait. A second or late
    // answer is therefore ignored.
    const auto answering = [&] { return connecting_.erase(link.remote) > 0; };
    switch (frame.type) {
    case FrameType::Connect:
        // Stored before incoming(), which may accept or refuse at once; toAir() looks the path up
        // here.
        paths_[link.remote] = frame.via;
        interpreter_.incoming(link, pathOf(frame.via));
        return;
    case FrameType::Accept:
        if (answering()) interpreter_.linkUp(link);
        return;
    case FrameType::Busy:
        if (answering()) interpreter_.linkDown(link, kpc3::LinkEnd::Busy);
        return;
    case FrameType::Data: interpreter_.received(link, frame.data); return;
    case FrameType::Disconnect: interpreter_.linkDown(link, kpc3::LinkEnd::FarEnd); return;
    case FrameType::Unproto: return;
    }
}

void Tnc::tick(std::int64_t now) {
    now_ = now;
    for (auto it = connecting_.begin(); it != connecting_.end();) {
        if (now < it->second) {
            ++it;
            continue;
        }
        // Copies the call before erase() destroys the key. The entry goes before linkDown() is
        // called, so a new connect made from there is not erased with it.
        const kpc3::Link link{mycall(), it->first};
        it = connecting_.erase(it);
        interpreter_.linkDown(link, kpc3::LinkEnd::RetryExceeded);
    }
    interpreter_.tick(now);
}

std::int64_t Tnc::nextDeadline() const {
    std::int64_t next = interpreter_.nextDeadline();
    for (const auto& [call, at] : connecting_)
        if (next < 0 || at < next) next = at;
    return next;
}

void Tnc::toAir(FrameType type, const kpc3::Link& link, std::string data) {
    // A call without a stored path gets an empty one.
    output_.toAir({type, link.local, link.remote, paths_[link.remote], std::move(data)});
}

void Tnc::registerCall(std::string_view call) {
    interpreter_.registered(call, true);
}

void Tnc::connect(const kpc3::Link& link, const std::vector<std::string>& via) {
    paths_[link.remote] = kpc3::CallList(via);
    // With now_ at 10000 and retryMs_ at 4000 the connect fails at 14000. Connecting again to the
    // same call restarts the wait.
    connecting_[link.remote] = now_ + retryMs_;
    toAir(FrameType::Connect, link);
}

void Tnc::accept(const kpc3::Link& link) {
    toAir(FrameType::Accept, link);
}

void Tnc::refuse(const kpc3::Link& link) {
    toAir(FrameType::Busy, link);
}

void Tnc::disconnect(const kpc3::Link& link) {
    // Without this, tick() would later report a failed connect for a link already given up.
    connecting_.erase(link.remote);
    toAir(FrameType::Disconnect, link);
}

void Tnc::send(const kpc3::Link& link, std::string_view data) {
    toAir(FrameType::Data, link, std::string(data));
}

void Tnc::sendUnproto(const kpc3::UnprotoFrame& frame) {
    output_.toAir(
        {FrameType::Unproto, frame.from, frame.to, kpc3::CallList(frame.via), frame.data});
}

} // namespace vektnc::tncsim
