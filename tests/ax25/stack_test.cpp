// SPDX-License-Identifier: GPL-2.0-or-later
// The stack around the links: digipeater paths both ways, several links at once, modulo 128 and
// SREJ after an XID, and frames from the air that are dropped and counted.

#include "ax25/xid.h"
#include "station.h"

#include <gtest/gtest.h>

namespace vektnc {

namespace {

using K = Ax25Kind;
constexpr Ax25Role C = Ax25Role::Command;
constexpr Ax25Role R = Ax25Role::Response;

Ax25Address call(const char* text) {
    return *ParseAx25Address(text);
}

TEST(Ax25Stack, AConnectThroughDigipeatersGoesOutUnrepeatedAndIsAnsweredOnlyWhenRepeated) {
    Ax25Station st;
    Ax25Path via;
    via.push(call("W0XI"));
    via.push(call("N0GRG"));
    ASSERT_TRUE(st.stack.connect(st.key, via, st.now));
    Ax25Frame sabm;
    ASSERT_EQ(DecodeAx25Frame(st.out.frames.at(0), Ax25Modulo::Eight, sabm), Ax25DecodeError::None);
    EXPECT_TRUE(sabm.path == via) << "in the order given, no hop repeated";
    st.sent();

    // The UA comes back N0GRG then W0XI; heard before W0XI repeated it, it is not ours yet.
    st.pathIn.push(call("N0GRG"), true);
    st.pathIn.push(call("W0XI"), false);
    st.fromPeer(K::UA, R, true);
    EXPECT_EQ(st.state(), Ax25LinkState::AwaitingConnection);
    st.pathIn.hops[1].repeated = true;
    st.fromPeer(K::UA, R, true);
    EXPECT_EQ(st.events(), "connected");
    st.stack.send(st.key, "x", st.now);
    EXPECT_EQ(st.runTimer(), 3000 * 5) << "FRACK x (2 x 2 digipeaters + 1)";
}

TEST(Ax25Stack, AnIncomingConnectIsAnsweredAlongTheReversedPath) {
    Ax25Station st;
    st.pathIn.push(call("W0XI"), true);
    st.pathIn.push(call("N0GRG"), true);
    st.pathIn.push(call("KCI"), true);
    st.fromPeer(K::SABM, C, true);
    ASSERT_EQ(st.out.frames.size(), 1u);
    Ax25Frame ua;
    ASSERT_EQ(DecodeAx25Frame(st.out.frames[0], Ax25Modulo::Eight, ua), Ax25DecodeError::None);
    ASSERT_EQ(ua.path.count, 3u);
    EXPECT_EQ(Ax25AddressText(ua.path.hops[0].address), "KCI");
    EXPECT_EQ(Ax25AddressText(ua.path.hops[2].address), "W0XI");
    EXPECT_FALSE(ua.path.hops[0].repeated);
    const Ax25Link* link = st.stack.link(st.key);
    ASSERT_NE(link, nullptr);
    EXPECT_TRUE(link->path() == ua.path);
}

TEST(Ax25Stack, SeveralLinksAtOnceKeepTheirOwnSequenceAndData) {
    Ax25Station st;
    st.stack.setIncoming(true, 3);
    const Ax25Address other = call("KB0NYK-2");
    const Ax25LinkKey otherKey{st.me, other};
    st.fromPeer(K::SABM, C, true);
    Ax25Frame sabm;
    sabm.destination = st.me;
    sabm.source = other;
    sabm.kind = K::SABM;
    sabm.pollFinal = true;
    st.fromPeer(sabm);
    EXPECT_EQ(st.events(), "connected in, connected in");
    EXPECT_EQ(st.stack.linkCount(), 2u);

    st.fromPeer(K::I, C, true, 0, 0, "from N0KN-1");
    Ax25Frame data = sabm;
    data.kind = K::I;
    data.info = "from KB0NYK-2";
    st.fromPeer(data);
    data.ns = 1;
    data.info = " again";
    st.fromPeer(data);
    st.sent();
    st.stack.send(otherKey, "to KB0NYK-2", st.now);
    Ax25Frame out;
    ASSERT_EQ(DecodeAx25Frame(st.out.frames.at(0), Ax25Modulo::Eight, out), Ax25DecodeError::None);
    EXPECT_EQ(Ax25AddressText(out.destination), "KB0NYK-2");
    EXPECT_EQ(DescribeAx25(out), "I c S0 R2 'to KB0NYK-2'") << "N(R) of that link";
    EXPECT_EQ(st.events(), "data 'from N0KN-1', data 'from KB0NYK-2', data ' again'");

    st.fromPeer(K::DISC, C, true);
    EXPECT_EQ(st.stack.linkCount(), 1u);
    EXPECT_NE(st.stack.link(otherKey), nullptr) << "the other link stays up";
}

TEST(Ax25Stack, SabmeGivesModulo128AndAnXidThatOffersSrejTurnsItOn) {
    Ax25Station st;
    st.fromPeer(K::SABME, C, true);
    EXPECT_EQ(st.sent(), "UA r F");
    EXPECT_EQ(st.modulo(), Ax25Modulo::OneTwentyEight);

    Ax25Xid offer;
    offer.selectiveReject = true;
    offer.modulo = Ax25Modulo::OneTwentyEight;
    offer.windowRx = 3;
    offer.iFieldRx = 5;
    st.fromPeer(K::XID, C, true, 0, 0, EncodeAx25Xid(offer));
    ASSERT_EQ(st.out.frames.size(), 1u);
    Ax25Frame answer;
    ASSERT_EQ(DecodeAx25Frame(st.out.frames[0], st.modulo(), answer), Ax25DecodeError::None);
    st.out.frames.clear();
    EXPECT_EQ(answer.kind, K::XID);
    EXPECT_EQ(answer.role, R);
    const auto agreed = ParseAx25Xid(answer.info);
    ASSERT_TRUE(agreed);
    EXPECT_EQ(agreed->selectiveReject, true);
    EXPECT_EQ(agreed->modulo, Ax25Modulo::OneTwentyEight);
    EXPECT_TRUE(st.stack.link(st.key)->selectiveReject());

    // Frames 1 and 2 come before 0: held, one SREJ for 0, then all three in order.
    st.fromPeer(K::I, C, false, 1, 0, "b");
    st.fromPeer(K::I, C, false, 2, 0, "c");
    EXPECT_EQ(st.sent(), "SREJ r R0");
    st.fromPeer(K::I, C, false, 0, 0, "a");
    EXPECT_EQ(st.events(), "connected in, data 'a', data 'b', data 'c'");
    st.runTimer();
    EXPECT_EQ(st.sent(), "RR r R3");

    // The peer's limits from its XID: a window of 3, pieces of 5 bytes, sequence past 7.
    st.stack.send(st.key, std::string(30, 'x'), st.now);
    EXPECT_EQ(st.sent(), "I c S0 R3 'xxxxx', I c S1 R3 'xxxxx', I c S2 R3 'xxxxx'");
    for (unsigned n = 3; n <= 12; ++n) st.fromPeer(K::I, C, false, n, 0, "y");
    st.fromPeer(K::SREJ, R, false, 0, 1);
    EXPECT_EQ(st.sent(), "I c S1 R13 'xxxxx'") << "only the frame asked for";
}

TEST(Ax25Stack, ASabmeIsRefusedByA20StationAndTheSabmThatFollowsConnects) {
    Ax25Station caller;
    Ax25Settings settings = caller.stack.settings();
    settings.offerVersion22 = true;
    caller.stack.setSettings(settings);
    Ax25Station kpc3; // the far station, our own stack set to 2.0
    settings.offerVersion22 = false;
    settings.acceptVersion22 = false;
    kpc3.stack.setSettings(settings);
    kpc3.stack.setLocalCalls({caller.peer});

    caller.stack.connect(caller.key, {}, 0);
    for (int round = 0; round < 4; ++round) {
        for (const std::string& f : caller.out.frames) kpc3.stack.receive(f, 0);
        caller.out.frames.clear();
        for (const std::string& f : kpc3.out.frames) caller.stack.receive(f, 0);
        kpc3.out.frames.clear();
    }
    EXPECT_EQ(caller.events(), "connected");
    EXPECT_EQ(kpc3.events(), "connected in");
    EXPECT_EQ(caller.modulo(), Ax25Modulo::Eight);
}

TEST(Ax25Stack, FramesThatDoNotDecodeAreDroppedAndCountedAndTheLinkGoesOn) {
    Ax25Station st;
    st.fromPeer(K::SABM, C, true);
    st.sent();
    std::string good;
    Ax25Frame frame;
    frame.destination = st.me;
    frame.source = st.peer;
    frame.kind = K::I;
    frame.info = "ok";
    AppendAx25Frame(frame, Ax25Modulo::Eight, good);
    const std::size_t controlAt = 14;
    std::string badCall = good;
    badCall[2] = 'a'; // not a shifted character
    std::string unknown = good.substr(0, controlAt) + "\x27";
    std::string shortFrame = good.substr(0, controlAt);
    std::string longFrame = good + std::string(Ax25MaxFrame, 'x');
    std::string nine = good.substr(0, controlAt);
    nine[controlAt - 1] &= ~1; // the source is not the last address
    for (int i = 0; i < 9; ++i) AppendAx25Address(call("WIDE"), true, i == 8, nine);
    nine += good.substr(controlAt);
    for (const std::string* bytes : {&badCall, &unknown, &shortFrame, &longFrame, &nine}) {
        st.stack.receive(*bytes, st.now);
    }
    const Ax25Counters& counted = st.stack.counters();
    EXPECT_EQ(counted.badAddress, 1u);
    EXPECT_EQ(counted.unknownControl, 1u);
    EXPECT_EQ(counted.shortControl, 1u);
    EXPECT_EQ(counted.tooLong, 1u);
    EXPECT_EQ(counted.tooManyDigipeaters, 1u);
    EXPECT_EQ(st.sent(), "");
    st.stack.receive(good, st.now);
    EXPECT_EQ(st.events(), "connected in, data 'ok'");
}

} // namespace

} // namespace vektnc
