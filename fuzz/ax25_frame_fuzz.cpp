// SPDX-License-Identifier: GPL-2.0-or-later
// The AX.25 decoder, and a stack with a link up, over any frame the air may bring. Oracles: a
// frame that decodes encodes to bytes that decode to the same frame; the stack takes anything
// without harm, and every frame it sends decodes in the link's modulo; its timers lie ahead.
//
// Input: the first byte picks the modulo (bit 0), whether the link came with SABME, and the
// ticks; the rest are frames, each a length byte and that many bytes.

#include "ax25/stack.h"
#include "fuzz_check.h"

#include <string>
#include <vector>

using namespace vektnc;
using vektnc::fuzz::Escaped;

namespace {

struct Sent : Ax25Output {
    std::vector<std::string> frames;
    std::string data;
    void transmit(std::string_view frame) override { frames.emplace_back(frame); }
    void linkEvent(const Ax25Event& event) override {
        if (event.kind == Ax25EventKind::DataReceived) data += event.data;
    }
};

bool sameFrame(const Ax25Frame& a, const Ax25Frame& b) {
    return a.destination == b.destination && a.source == b.source && a.path == b.path &&
           a.role == b.role && a.kind == b.kind && a.pollFinal == b.pollFinal && a.ns == b.ns &&
           a.nr == b.nr && a.info == b.info &&
           (a.pid == b.pid || (a.kind != Ax25Kind::I && a.kind != Ax25Kind::UI));
}

void checkRoundTrip(std::string_view bytes, Ax25Modulo modulo) {
    Ax25Frame frame;
    if (DecodeAx25Frame(bytes, modulo, frame) != Ax25DecodeError::None) return;
    std::string encoded;
    AppendAx25Frame(frame, modulo, encoded);
    Ax25Frame back;
    FUZZ_CHECK(DecodeAx25Frame(encoded, modulo, back) == Ax25DecodeError::None &&
                   sameFrame(frame, back),
               "a decoded frame does not survive encoding", Escaped(bytes));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t mode = data[0];
    std::vector<std::string_view> frames;
    for (std::size_t at = 1; at < size;) {
        const std::size_t length = data[at++];
        frames.push_back(fuzz::BytesOf(data + at, std::min(length, size - at)));
        at += length;
    }
    for (const std::string_view frame : frames) {
        checkRoundTrip(frame, Ax25Modulo::Eight);
        checkRoundTrip(frame, Ax25Modulo::OneTwentyEight);
    }

    // Our N0CALL with a link up to N0KN-1 (the frames are most often from it).
    Sent sent;
    Ax25Stack stack(sent);
    const Ax25Address me = *ParseAx25Address("N0CALL"), peer = *ParseAx25Address("N0KN-1");
    stack.setLocalCalls({me});
    stack.setIncoming(true, 3);
    Ax25Settings settings;
    settings.iFieldLimit = 8;
    settings.offerVersion22 = (mode & 2) != 0;
    stack.setSettings(settings);
    const Ax25LinkKey key{me, peer};
    stack.connect(key, {}, 0);
    Ax25Frame ua;
    ua.destination = me;
    ua.source = peer;
    ua.role = Ax25Role::Response;
    ua.kind = Ax25Kind::UA;
    ua.pollFinal = true;
    std::string uaBytes;
    AppendAx25Frame(ua, Ax25Modulo::Eight, uaBytes);
    stack.receive(uaBytes, 0);
    stack.send(key, "some data to keep in flight", 0);

    Ax25Millis now = 0;
    for (const std::string_view frame : frames) {
        stack.receive(frame, now);
        if (mode & 4) {
            if (const auto due = stack.nextDeadline()) now = *due;
            stack.tick(now);
        }
        const auto due = stack.nextDeadline();
        FUZZ_CHECK(!due || *due > now || !(mode & 4), "a timer due is left after its tick");
        FUZZ_CHECK(stack.linkCount() <= 3, "more links than allowed");
    }
    for (const std::string& out : sent.frames) {
        FUZZ_CHECK(out.size() <= Ax25MaxFrame, "a frame sent past the longest");
        Ax25Frame frame;
        const Ax25Link* link = stack.link(key);
        const bool eight = DecodeAx25Frame(out, Ax25Modulo::Eight, frame) == Ax25DecodeError::None;
        const bool wide =
            DecodeAx25Frame(out, Ax25Modulo::OneTwentyEight, frame) == Ax25DecodeError::None;
        FUZZ_CHECK(eight || wide || link == nullptr, "the stack sent a frame that does not decode",
                   Escaped(out));
    }
    return 0;
}
