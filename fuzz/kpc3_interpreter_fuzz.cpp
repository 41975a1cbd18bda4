// SPDX-License-Identifier: GPL-2.0-or-later
// The KPC-3 interpreter under any typing and any air events in any order. Oracles: what goes to
// the air is what an AX.25 air can carry (calls an address holds, paths of at most eight, link
// data within PACLEN, only on links that are up); after tick() nothing is overdue; the settings
// saved come back the same; the terminal held only while a link holds more than MAXFRAME.
//
// Input: steps, each a byte choosing the event and the bytes it takes (see step()).

#include "fuzz_check.h"
#include "kpc3/interpreter.h"

#include <algorithm>
#include <map>
#include <set>

using namespace vektnc;
using namespace vektnc::kpc3;

namespace {

// One call is lower case and two differ only in their SSID. N0CALL is also the near end of each
// link built here, so a station may meet its own call.
const char* const Calls[] = {"W1AW", "K1ABC-7", "n0kn", "N0CALL", "N0CALL-1", "NODES"};

// Each check runs inside the call it judges, so a failure stops at the very step that caused it.
class CheckingAir : public Air {
public:
    void configure(const AirSettings& s) override { settings = s; }
    void registerCall(std::string_view call) override {
        FUZZ_CHECK(IsCallsign(call), "a call no address holds registered", call);
        // Kept so that a later step can answer this request through registered().
        asked = std::string(call);
    }
    void connect(const Link& link, const std::vector<std::string>& via) override {
        FUZZ_CHECK(IsCallsign(link.remote), "a connect to a call no address holds", link.remote);
        FUZZ_CHECK(via.size() <= 8, "a path of more than eight", link.remote);
        for (const std::string& digi : via)
            FUZZ_CHECK(IsCallsign(digi), "a digipeater no address holds", digi);
        // The link counts as up from the request on, before any linkUp() confirms it. linkUp()
        // itself adds nothing here, so data on a link neither asked for nor accepted fails in
        // send().
        up.insert(link.remote);
    }
    void accept(const Link& link) override { up.insert(link.remote); }
    void refuse(const Link&) override {}
    void disconnect(const Link& link) override { up.erase(link.remote); }
    void send(const Link& link, std::string_view data) override {
        // A PACLEN of 0 stands for 256 bytes, so the bound is never zero.
        const int paclen = settings.paclen == 0 ? 256 : settings.paclen;
        FUZZ_CHECK(!data.empty() && data.size() <= static_cast<std::size_t>(paclen),
                   "link data beyond PACLEN or empty", std::to_string(data.size()));
        FUZZ_CHECK(up.count(link.remote) > 0, "data on a link never made", link.remote);
    }
    void sendUnproto(const UnprotoFrame& frame) override {
        // Looser than the eight of connect(): this bound only catches a path that grows without
        // end.
        FUZZ_CHECK(frame.via.size() <= 64, "an unproto path without end");
    }

    AirSettings settings;
    std::string asked;
    std::set<std::string> up; // links asked for or taken, by the far call
};

class Discard : public TerminalOutput {
public:
    void toTerminal(std::string_view bytes) override { count += bytes.size(); }
    std::size_t count = 0;
};

// 1 January 2000, midnight, on each call, so that an input gives the same run whatever the real
// clock says.
std::tm fixedTime() {
    std::tm tm{};
    tm.tm_year = 100;
    tm.tm_mday = 1;
    return tm;
}

struct Reader {
    const std::uint8_t* data;
    std::size_t size;
    // Past the end it gives 0 instead of failing, so a step cut short still runs to its end with
    // zeros.
    std::uint8_t byte() {
        if (size == 0) return 0;
        --size;
        return *data++;
    }
    std::string_view bytes(std::size_t most) {
        // The length byte comes out of the same input: with most = 64, a byte of 70 asks for 70 %
        // 65 = 5. std::min takes size by reference, so it sees the value left after byte() has
        // taken its one.
        const std::size_t count = std::min<std::size_t>(byte() % (most + 1), size);
        const std::string_view text(reinterpret_cast<const char*>(data), count);
        data += count;
        size -= count;
        return text;
    }
    Link link() { return {"N0CALL", Calls[byte() % std::size(Calls)]}; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CheckingAir air;
    Discard terminal;
    Options options;
    options.localTime = fixedTime;
    Interpreter tnc(options, terminal, air);
    tnc.start();
    std::int64_t now = 0;
    Reader in{data, size};
    std::map<std::string, int> outstanding; // as the air last told, by the far call
    // Each turn takes at least the choosing byte, so the loop ends.
    while (in.size > 0) {
        switch (in.byte() % 10) {
        case 0:
        case 1: tnc.fromTerminal(in.bytes(64), now); break;
        case 2: tnc.linkUp(in.link()); break;
        case 3: {
            const Link link = in.link();
            // Taken down before the interpreter hears of it, so anything it sends in answer to
            // linkDown() is caught.
            air.up.erase(link.remote);
            tnc.linkDown(link, static_cast<LinkEnd>(in.byte() % 5));
            break;
        }
        case 4: {
            const Link link = in.link();
            Path via;
            // Only the last hop gets true: three hops give false, false, true.
            for (int hops = in.byte() % 4; hops > 0; --hops) via.push_back({"W0XI", hops == 1});
            tnc.incoming(link, via);
            break;
        }
        case 5: {
            // Read in a statement of its own, since C++ leaves the order of arguments open and the
            // input must always be read the same way.
            const Link link = in.link();
            tnc.received(link, in.bytes(200));
            break;
        }
        case 6: {
            HeardFrame frame;
            frame.from = Calls[in.byte() % std::size(Calls)];
            frame.to = Calls[in.byte() % std::size(Calls)];
            frame.kind = static_cast<FrameKind>(in.byte() % 15);
            frame.version2 = in.byte() & 1;
            frame.command = in.byte() & 1;
            // Ranges from -1 to 7: a byte of 0 gives -1, one of 8 gives 7.
            frame.ns = in.byte() % 9 - 1;
            frame.nr = in.byte() % 9 - 1;
            for (int hops = in.byte() % 3; hops > 0; --hops)
                frame.via.push_back({"IAH", hops == 1});
            frame.data = std::string(in.bytes(100));
            tnc.heard(frame);
            break;
        }
        case 7: {
            const Link link = in.link();
            outstanding[link.remote] = in.byte() % 12;
            tnc.outstanding(link, outstanding[link.remote]);
            break;
        }
        case 8: {
            // Moves on by 1 to 255001, never by 0, so time always advances between ticks.
            now += 1 + in.byte() * 1000;
            tnc.tick(now);
            const std::int64_t next = tnc.nextDeadline();
            // A negative deadline means none is pending; one equal to now already counts as
            // overdue.
            FUZZ_CHECK(next < 0 || next > now, "a timer overdue after tick",
                       std::to_string(next) + " at " + std::to_string(now));
            break;
        }
        // Answers the call last asked for, with yes or no, even if it was answered before.
        case 9: tnc.registered(air.asked, in.byte() & 1); break;
        }
        // Read again after each step, as typed commands may change it. The check goes one way: a
        // full link need not hold the terminal, but a held terminal needs such a link.
        const int maxframe = tnc.settings().number("MAXFRAME");
        FUZZ_CHECK(!tnc.holdsTerminal() ||
                       std::any_of(outstanding.begin(), outstanding.end(),
                                   [&](const auto& link) { return link.second > maxframe; }),
                   "the terminal held while no link holds more than MAXFRAME");
    }
    const std::string saved = tnc.settings().saved();
    Settings again("K1ABC");
    FUZZ_CHECK(again.restore(saved), "saved settings not taken back", fuzz::Escaped(saved));
    // Comparing the second save with the first shows a value that restore() accepts but loses or
    // alters.
    FUZZ_CHECK(again.saved() == saved, "saved settings come back otherwise", fuzz::Escaped(saved));
    return 0;
}
