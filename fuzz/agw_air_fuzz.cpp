// SPDX-License-Identifier: GPL-2.0-or-later
// The AGW air over any bytes a modem, or a peer that is none, may send, with the interpreter's
// requests among them. Oracles: what goes to the modem is whole frames of the kinds a client
// sends, within the bound; a fault is told in words and stays; data and link ends come only for
// links that were up or asked for; the frames outstanding are never fewer than none.
//
// Input: the first byte picks the requests made between the pieces, the rest are the modem's
// bytes, fed in pieces.

#include "fuzz_check.h"
#include "platform/soft_tnc/agw_air.h"

#include <set>
#include <string>

using namespace vektnc;

namespace {

class Checked : public kpc3::AirEvents {
public:
    explicit Checked(AgwAir& air) : air_(air) {}
    std::set<std::string> known; // links asked for or come in, by their calls

    void registered(std::string_view, bool) override {}
    void linkUp(const kpc3::Link& link) override {
        FUZZ_CHECK(known.count(key(link)) == 1, "a link up that nobody asked for", link.remote);
        up_.insert(key(link));
        air_.send(link, "reply");
    }
    void linkDown(const kpc3::Link& link, kpc3::LinkEnd) override {
        FUZZ_CHECK(known.count(key(link)) == 1, "the end of a link never there", link.remote);
        known.erase(key(link));
        up_.erase(key(link));
    }
    void incoming(const kpc3::Link& link, const kpc3::Path&) override {
        known.insert(key(link));
        up_.insert(key(link));
        if (link.remote.size() % 2 == 0) {
            air_.refuse(link);
            forget(link);
        }
    }
    void received(const kpc3::Link& link, std::string_view) override {
        FUZZ_CHECK(up_.count(key(link)) == 1, "data on a link that is not up", link.remote);
    }
    void heard(const kpc3::HeardFrame& frame) override {
        FUZZ_CHECK(frame.data.size() <= MaxAgwData, "a heard frame beyond the bound");
    }
    void outstanding(const kpc3::Link&, int frames) override {
        FUZZ_CHECK(frames >= 0, "fewer than no frames outstanding");
    }
    void expect(const kpc3::Link& link) { known.insert(key(link)); }
    void forget(const kpc3::Link& link) {
        known.erase(key(link));
        up_.erase(key(link));
    }

private:
    AgwAir& air_;
    std::set<std::string> up_;

    static std::string key(const kpc3::Link& link) { return link.local + ">" + link.remote; }
};

void checkOutput(AgwAir& air) {
    std::string& out = air.toModem();
    AgwReader reader;
    const AgwReader::Fault fault = reader.feed(
        std::span(reinterpret_cast<const std::uint8_t*>(out.data()), out.size()),
        [&](const AgwFrame& frame) {
            FUZZ_CHECK(std::string_view("XxkCvdDYMV").find(frame.kind) != std::string_view::npos,
                       "a frame of a kind no client sends", std::string(1, frame.kind));
        });
    FUZZ_CHECK(fault == AgwReader::Fault::None && reader.partial() == 0,
               "what goes to the modem is not whole frames");
    out.clear();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t picks = data[0];
    AgwAir air;
    Checked events(air);
    air.attach(events);
    air.configure(kpc3::AirSettings{});
    std::int64_t now = 0;
    air.registerCall("N0CALL");
    air.modemUp(now);
    const kpc3::Link link{"N0CALL", "N0KN-1"};
    bool faulted = false;
    for (std::size_t at = 1, step = 0; at < size; ++step) {
        const std::size_t piece = std::min<std::size_t>(size - at, 1 + (picks + step * 7) % 53);
        switch ((picks >> (step % 4)) % 6) {
        case 0:
            events.expect(link);
            air.connect(link,
                        step % 2 ? std::vector<std::string>{"W0XI"} : std::vector<std::string>{});
            break;
        case 1: air.send(link, "text"); break;
        case 2: air.disconnect(link); break;
        case 3: air.sendUnproto({"N0CALL", "BEACON", {}, "beacon"}); break;
        case 4: air.registerCall(step % 2 ? "N0CALL-1" : "N0CALL"); break;
        default: break;
        }
        const bool ok = air.fromModem(std::span(data + at, piece), now);
        if (faulted) FUZZ_CHECK(!ok, "a fault that went away");
        if (!ok) {
            FUZZ_CHECK(!air.faultText().empty(), "a fault without words");
            faulted = true;
        }
        now += 100;
        if (!air.tick(now)) faulted = true;
        checkOutput(air);
        at += piece;
    }
    // The modem lost and back: every link it carried is told lost, and nothing else.
    air.modemDown();
    air.modemUp(now);
    checkOutput(air);
    return 0;
}
