// SPDX-License-Identifier: GPL-2.0-or-later
// Two of our stacks through a seeded lossy channel: frames dropped, duplicated, reordered within
// a burst and corrupted (a corrupted frame fails the modem's FCS and is lost there). Every byte
// arrives once and in order, the link ends cleanly, and nothing is left behind.

#include "ax25/xid.h"
#include "station.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <queue>
#include <random>

namespace vektnc {

namespace {

// The FCS of an HDLC frame (CRC-16 of X.25), which the modems check and KISS leaves out.
std::uint16_t fcs(std::string_view bytes) {
    std::uint16_t crc = 0xFFFF;
    for (const char c : bytes) {
        crc ^= static_cast<unsigned char>(c);
        for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? (crc >> 1) ^ 0x8408 : crc >> 1;
    }
    return static_cast<std::uint16_t>(~crc);
}

struct Faults {
    double drop = 0, duplicate = 0, reorder = 0, corrupt = 0;
};

class Channel {
public:
    Channel(std::uint64_t seed, const Faults& faults) : rng_(seed), faults_(faults) {}

    // A frame sent at `now` towards station `to`.
    void send(int to, std::string_view frame, Ax25Millis now) {
        if (chance(faults_.drop)) return;
        put(to, frame, now);
        if (chance(faults_.duplicate)) put(to, frame, now);
    }

    bool empty() const { return air_.empty(); }
    Ax25Millis nextAt() const { return air_.top().at; }

    // Frames due by `now` that pass the FCS, in the order they arrive.
    template <typename Deliver> void deliver(Ax25Millis now, Deliver&& to) {
        while (!air_.empty() && air_.top().at <= now) {
            const InFlight f = air_.top();
            air_.pop();
            const std::string_view body(f.bytes.data(), f.bytes.size() - 2);
            const auto sent =
                static_cast<std::uint16_t>(static_cast<unsigned char>(f.bytes[f.bytes.size() - 2]) |
                                           (static_cast<unsigned char>(f.bytes.back()) << 8));
            if (fcs(body) != sent) {
                ++failedFcs;
                continue;
            }
            to(f.to, body);
        }
    }

    std::size_t failedFcs = 0;

private:
    struct InFlight {
        Ax25Millis at;
        std::uint64_t order;
        int to;
        std::string bytes; // with the FCS
        bool operator>(const InFlight& o) const { return at != o.at ? at > o.at : order > o.order; }
    };

    bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng_) < p; }

    void put(int to, std::string_view frame, Ax25Millis now) {
        std::string bytes(frame);
        const std::uint16_t check = fcs(frame);
        bytes += static_cast<char>(check & 0xFF);
        bytes += static_cast<char>(check >> 8);
        if (chance(faults_.corrupt)) {
            const std::size_t bit =
                std::uniform_int_distribution<std::size_t>(0, bytes.size() * 8 - 1)(rng_);
            bytes[bit / 8] = static_cast<char>(bytes[bit / 8] ^ (1 << (bit % 8)));
        }
        // Frames of one burst (sent within a few milliseconds) may swap places.
        const Ax25Millis jitter =
            chance(faults_.reorder) ? std::uniform_int_distribution<Ax25Millis>(1, 5)(rng_) : 0;
        air_.push({now + 200 + jitter, order_++, to, std::move(bytes)});
    }

    std::mt19937_64 rng_;
    Faults faults_;
    std::uint64_t order_ = 0;
    std::priority_queue<InFlight, std::vector<InFlight>, std::greater<>> air_;
};

struct Side : Ax25Output {
    Side(Channel& air, int peer, const Ax25Millis& clock) : channel(air), to(peer), now(clock) {}
    Channel& channel;
    int to;
    const Ax25Millis& now;
    std::string received;
    bool connected = false, ended = false;
    std::vector<std::string> reports;

    void transmit(std::string_view frame) override { channel.send(to, frame, now); }
    void linkEvent(const Ax25Event& event) override {
        if (event.kind == Ax25EventKind::DataReceived) {
            received += event.data;
        } else if (event.kind == Ax25EventKind::Connected) {
            connected = true;
        } else if (event.kind != Ax25EventKind::FramesOutstanding &&
                   event.kind != Ax25EventKind::PeerBusy) {
            ended = true;
            reports.push_back(DescribeAx25(event));
        }
    }
};

std::string randomBytes(std::mt19937_64& rng, std::size_t size) {
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(rng() & 0xFF);
    return bytes;
}

struct Outcome {
    std::string failure; // empty when all went well
    std::size_t failedFcs = 0;
};

Outcome runOnce(std::uint64_t seed) {
    std::mt19937_64 rng(seed);
    const auto uniform = [&](double from, double to) {
        return std::uniform_real_distribution<double>(from, to)(rng);
    };
    Faults faults;
    const double bad = uniform(0, 0.30);
    faults.corrupt = uniform(0, bad);
    faults.drop = bad - faults.corrupt;
    faults.duplicate = uniform(0, 0.30);
    faults.reorder = rng() % 3 == 0 ? 0 : uniform(0, 0.30);
    Channel air(rng(), faults);

    Ax25Settings settings;
    settings.frackMs = 3000;
    settings.respTimeMs = static_cast<Ax25Millis>(rng() % 1500);
    settings.checkMs = 30000;
    settings.retries = 40; // the channel may be bad, it is never gone
    settings.iFieldLimit = 16 + rng() % 240;
    settings.offerVersion22 = rng() % 2 == 0;
    // Go-back-N takes an acknowledgement that comes late as a new one when the window and
    // the lateness together pass the sequence space: modulo 8 with frames out of order keeps
    // its window to 3. In order (a simplex channel), any MAXFRAME of 1-7.
    const bool narrow = !settings.offerVersion22 && faults.reorder > 0;
    settings.maxFrame = 1 + static_cast<unsigned>(rng() % (narrow ? 3 : 7));

    Ax25Millis now = 0;
    Side outA(air, 1, now), outB(air, 0, now);
    Ax25Stack a(outA), b(outB);
    const Ax25Address callA = *ParseAx25Address("N0CALL"), callB = *ParseAx25Address("N0KN-1");
    a.setLocalCalls({callA});
    b.setLocalCalls({callB});
    a.setSettings(settings);
    b.setSettings(settings);
    const std::string toB = randomBytes(rng, rng() % 3000), toA = randomBytes(rng, rng() % 3000);
    const Ax25LinkKey keyA{callA, callB}, keyB{callB, callA};

    a.connect(keyA, {}, now);
    // In some runs B has offered SREJ: A then holds frames that come early and asks for the
    // missing one alone.
    const bool selective = rng() % 3 == 0;
    bool offered = false;
    bool sentA = false, sentB = false, closing = false;
    for (std::size_t step = 0; step < 200000; ++step) {
        if (outA.connected && selective && !offered) {
            offered = true;
            Ax25Xid xid;
            xid.selectiveReject = true;
            Ax25Frame offer;
            offer.destination = callA;
            offer.source = callB;
            offer.kind = Ax25Kind::XID;
            offer.info = EncodeAx25Xid(xid);
            std::string bytes;
            AppendAx25Frame(offer, Ax25Modulo::Eight, bytes);
            a.receive(bytes, now);
        }
        if (outA.connected && !sentA) sentA = a.send(keyA, toB, now);
        if (outB.connected && !sentB) sentB = b.send(keyB, toA, now);
        const Ax25Link* la = a.link(keyA);
        const Ax25Link* lb = b.link(keyB);
        if (!closing && sentA && sentB && la && lb && outA.received == toA &&
            outB.received == toB && la->outstanding() == 0 && lb->outstanding() == 0) {
            closing = true;
            a.disconnect(keyA, now);
        }
        std::optional<Ax25Millis> next = a.nextDeadline();
        for (const auto& t :
             {b.nextDeadline(),
              air.empty() ? std::nullopt : std::optional<Ax25Millis>(air.nextAt())}) {
            if (t && (!next || *t < *next)) next = t;
        }
        if (!next) break;
        now = std::max(now, *next);
        air.deliver(now,
                    [&](int to, std::string_view frame) { (to == 0 ? a : b).receive(frame, now); });
        a.tick(now);
        b.tick(now);
    }
    Outcome outcome;
    outcome.failedFcs = air.failedFcs;
    std::string& f = outcome.failure;
    if (outB.received != toB)
        f += "A to B: " + std::to_string(outB.received.size()) + " of " +
             std::to_string(toB.size()) + " bytes, or not these; ";
    if (outA.received != toA)
        f += "B to A: " + std::to_string(outA.received.size()) + " of " +
             std::to_string(toA.size()) + " bytes, or not these; ";
    if (!closing) f += "never came to the disconnect; ";
    if (a.linkCount() != 0 || b.linkCount() != 0) f += "a link left; ";
    if (a.nextDeadline() || b.nextDeadline()) f += "a timer left; ";
    if (outA.reports != std::vector<std::string>{"disconnected local"})
        f += "A's end reported otherwise; ";
    if (!f.empty()) f = "seed " + std::to_string(seed) + ": " + f;
    return outcome;
}

TEST(Ax25LossyChannel, EveryByteOnceAndInOrderOverTenThousandSeededRuns) {
    std::size_t failures = 0, failedFcs = 0;
    for (std::uint64_t seed = 1; seed <= 10000; ++seed) {
        const Outcome outcome = runOnce(seed);
        failedFcs += outcome.failedFcs;
        if (!outcome.failure.empty()) {
            ++failures;
            ADD_FAILURE() << outcome.failure;
            if (failures == 5) break;
        }
    }
    EXPECT_GT(failedFcs, 0u) << "the channel corrupted nothing: the test lost its teeth";
}

// The far station goes silent mid-transfer: N2 polls, each a T1 apart, then the link is given up
// with a DM and reported as lost; on a connect nobody answers the same count gives up the connect.
TEST(Ax25LossyChannel, ASilentFarStationIsGivenUpAfterRetryPolls) {
    Ax25Station st;
    Ax25Settings settings = st.stack.settings();
    settings.retries = 10;
    settings.frackMs = 4000;
    st.stack.setSettings(settings);
    st.stack.connect(st.key, {}, st.now);
    st.fromPeer(Ax25Kind::UA, Ax25Role::Response, true);
    st.stack.send(st.key, "anyone?", st.now);
    st.sent();
    EXPECT_EQ(st.events(), "connected");
    Ax25Millis waited = 0;
    int polls = 0;
    while (st.stack.linkCount() != 0) {
        waited += st.runTimer();
        const std::string sent = st.sent();
        if (sent == "RR c P R0") ++polls;
    }
    EXPECT_EQ(polls, 10);
    EXPECT_EQ(waited, 4000 * 11) << "FRACK x (RETRY + 1)";
    EXPECT_EQ(st.events(), "disconnected retries");

    st.stack.connect(st.key, {}, st.now);
    waited = 0;
    while (st.stack.linkCount() != 0) waited += st.runTimer();
    EXPECT_EQ(waited, 4000 * 11);
    EXPECT_EQ(st.events(), "connect failed retries");
}

// Without the FCS, a frame corrupted into another well-formed one reaches the decoder: every
// single-bit error in the control field of each frame of a session is taken by the stack, which
// then either finishes the transfer whole, or ends the link with a report.
TEST(Ax25LossyChannel, AControlFieldCorruptedIntoAnotherFrameLeavesTheLinkWholeOrEnded) {
    for (unsigned victim = 0; victim < 12; ++victim) {
        for (int bit = 0; bit < 8; ++bit) {
            Ax25Station st;
            Ax25Settings settings = st.stack.settings();
            settings.iFieldLimit = 2;
            settings.respTimeMs = 0;
            st.stack.setSettings(settings);
            st.fromPeer(Ax25Kind::SABM, Ax25Role::Command, true);
            // The far station's I frames "0123456789ab" in two-byte pieces, one of them corrupted.
            const std::string text = "0123456789ab";
            for (unsigned n = 0; n < 6; ++n) {
                Ax25Frame frame;
                frame.destination = st.me;
                frame.source = st.peer;
                frame.kind = Ax25Kind::I;
                frame.ns = static_cast<std::uint8_t>(n % 8);
                frame.info = text.substr(2 * n, 2);
                std::string bytes;
                AppendAx25Frame(frame, Ax25Modulo::Eight, bytes);
                if (n == victim / 2) bytes[14] = static_cast<char>(bytes[14] ^ (1 << bit));
                st.stack.receive(bytes, st.now);
                if (n == victim / 2 && victim % 2 == 1) st.stack.receive(bytes, st.now);
            }
            const std::string events = st.events();
            const bool ended = events.find("disconnected") != std::string::npos;
            EXPECT_TRUE(ended || st.out.data == text.substr(0, st.out.data.size()))
                << "frame " << victim / 2 << " bit " << bit << ": " << events;
            EXPECT_EQ(ended, st.stack.linkCount() == 0);
        }
    }
}

} // namespace

} // namespace vektnc
