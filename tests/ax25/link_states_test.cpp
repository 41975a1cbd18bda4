// SPDX-License-Identifier: GPL-2.0-or-later
// The link's state machine, state by state against the frames and timers that matter there:
// what goes out, the state after, and what the layer above is told.

#include "station.h"

#include <gtest/gtest.h>

namespace vektnc {

namespace {

using K = Ax25Kind;
using S = Ax25LinkState;
// Puts a station's link into a chosen state, gives it one frame or lets a timer run out, and
// compares three things: the frames sent, the state after and the events reported upwards. A table
// covers the states against single frames, another the timers, and the later tests follow longer
// exchanges. The station plays the peer and owns the clock, so time moves when a test runs a
// timer. Reading the sent frames or the events also empties them, so an expectation covers what
// happened since the last read.
constexpr Ax25Role C = Ax25Role::Command;
constexpr Ax25Role R = Ax25Role::Response;

// The order counts: reach treats whatever comes after Calling22 as needing a UA first, and
// startName uses the value as an index. A new entry needs its name at the same position.
enum class Start {
    NoLink,
    Calling,    // our SABM is out
    Calling22,  // our SABME is out
    Connected,  // idle, nothing in flight
    InFlight,   // I frames S0 and S1 sent, not acknowledged
    Recovering, // S0 and S1 unanswered, T1 ran out: RR c P sent
    Releasing,  // our DISC is out
};

const char* startName(Start s) {
    static const char* const names[] = {"no link",   "calling",    "calling 2.2", "connected",
                                        "in flight", "recovering", "releasing"};
    return names[static_cast<int>(s)];
}

// Gets to the start state by real calls and frames, not by setting it, and then throws away what
// that produced. It changes offerVersion22 but keeps the other settings, so a test sets its limits
// before calling it.
void reach(Ax25Station& st, Start start) {
    Ax25Settings settings = st.stack.settings();
    settings.offerVersion22 = start == Start::Calling22;
    st.stack.setSettings(settings);
    if (start != Start::NoLink) st.stack.connect(st.key, {}, st.now);
    // The UA answers our SABM and completes the connect; the states after Connected are built on
    // top of that link.
    if (start > Start::Calling22) st.fromPeer(K::UA, R, true);
    if (start == Start::InFlight || start == Start::Recovering) st.stack.send(st.key, "ab", st.now);
    if (start == Start::Recovering) st.runTimer();
    if (start == Start::Releasing) st.stack.disconnect(st.key, st.now);
    // Both reads are for their side effect: they drop the setup's frames and events, so that the
    // test sees just its own.
    st.sent();
    st.events();
}

// One frame from the peer. The numbers and the info may be left out for kinds that carry none; ns
// and nr are the peer's, so nr acknowledges our frames.
struct Input {
    Ax25Kind kind;
    Ax25Role role;
    bool pollFinal;
    unsigned ns = 0;
    unsigned nr = 0;
    const char* info = "";
};

// What one input must lead to. Frames are written as kind, c or r for command or response, P or F
// if set, then S and R numbers and data; several are joined by commas. An empty string means that
// nothing may be sent or reported.
struct Row {
    Start start;
    Input in;
    const char* sent;
    S after;
    const char* events;
};

// The send limit is one byte in these rows, so that "ab" goes as S0 'a' and S1 'b'.
TEST(Ax25LinkStates, EveryStateAgainstTheFramesThatMatterThere) {
    const Row rows[] = {
        // No link: a request makes one, a poll is told there is none.
        {Start::NoLink, {K::SABM, C, true}, "UA r F", S::Connected, "connected in"},
        {Start::NoLink, {K::SABME, C, true}, "UA r F", S::Connected, "connected in"},
        {Start::NoLink, {K::DISC, C, true}, "DM r F", S::Disconnected, ""},
        {Start::NoLink, {K::I, C, true, 0, 0, "x"}, "DM r F", S::Disconnected, ""},
        {Start::NoLink, {K::RR, C, true}, "DM r F", S::Disconnected, ""},
        {Start::NoLink, {K::RR, R, false}, "", S::Disconnected, ""},
        {Start::NoLink, {K::UA, R, true}, "", S::Disconnected, ""},
        {Start::NoLink, {K::DM, R, true}, "", S::Disconnected, ""},
        {Start::NoLink, {K::TEST, C, true, 0, 0, "ping"}, "TEST r F", S::Disconnected, ""},
        {Start::NoLink, {K::UI, C, false, 0, 0, "beacon"}, "", S::Disconnected, ""},
        // Our SABM is out.
        {Start::Calling, {K::UA, R, true}, "", S::Connected, "connected"},
        {Start::Calling, {K::DM, R, true}, "", S::Disconnected, "connect failed busy"},
        {Start::Calling, {K::SABM, C, true}, "UA r F", S::AwaitingConnection, ""},
        {Start::Calling, {K::DISC, C, true}, "DM r F", S::AwaitingConnection, ""},
        {Start::Calling, {K::I, C, false, 0, 0, "x"}, "", S::AwaitingConnection, ""},
        {Start::Calling, {K::FRMR, R, true}, "", S::AwaitingConnection, ""},
        // Our SABME is out: a 2.0 station answers DM or FRMR, and is asked again with SABM.
        {Start::Calling22, {K::DM, R, true}, "SABM c P", S::AwaitingConnection, ""},
        {Start::Calling22, {K::FRMR, R, true}, "SABM c P", S::AwaitingConnection, ""},
        {Start::Calling22, {K::UA, R, true}, "", S::Connected, "connected"},
        // Connected, idle.
        {Start::Connected, {K::I, C, true, 0, 0, "hi"}, "RR r F R1", S::Connected, "data 'hi'"},
        {Start::Connected, {K::I, C, false, 1, 0, "x"}, "REJ r R0", S::Connected, ""},
        {Start::Connected, {K::I, R, false, 0, 0, "x"}, "", S::Connected, ""},
        {Start::Connected, {K::I, C, false, 0, 5, "x"}, "", S::Connected, ""},
        {Start::Connected, {K::RR, C, true}, "RR r F R0", S::Connected, ""},
        {Start::Connected, {K::RNR, R, false}, "", S::Connected, "peer busy"},
        {Start::Connected, {K::DISC, C, true}, "UA r F", S::Disconnected, "disconnected peer-disc"},
        {Start::Connected, {K::DM, R, false}, "", S::Disconnected, "disconnected peer-dm"},
        {Start::Connected, {K::SABM, C, true}, "UA r F", S::Connected, ""},
        {Start::Connected, {K::FRMR, R, false}, "SABM c P", S::AwaitingConnection, ""},
        {Start::Connected, {K::UA, R, true}, "", S::Connected, ""},
        {Start::Connected, {K::RR, R, false, 0, 3}, "", S::Connected, ""},
        // Connected with S0 and S1 in flight.
        {Start::InFlight, {K::RR, R, false, 0, 2}, "", S::Connected, ""},
        {Start::InFlight, {K::RR, R, false, 0, 1}, "", S::Connected, ""},
        {Start::InFlight,
         {K::REJ, R, false, 0, 0},
         "I c S0 R0 'a', I c S1 R0 'b'",
         S::Connected,
         ""},
        {Start::InFlight, {K::REJ, R, false, 0, 1}, "I c S1 R0 'b'", S::Connected, ""},
        {Start::InFlight, {K::SREJ, R, false, 0, 1}, "I c S1 R0 'b'", S::Connected, ""},
        {Start::InFlight, {K::RNR, R, false, 0, 2}, "", S::Connected, "peer busy"},
        {Start::InFlight, {K::I, C, false, 0, 2, "z"}, "", S::Connected, "data 'z'"},
        // T1 ran out and we asked: only an answer with F ends the recovery.
        {Start::Recovering,
         {K::RR, R, true, 0, 0},
         "I c S0 R0 'a', I c S1 R0 'b'",
         S::Connected,
         ""},
        {Start::Recovering, {K::RR, R, true, 0, 2}, "", S::Connected, ""},
        {Start::Recovering, {K::RR, R, false, 0, 1}, "", S::TimerRecovery, ""},
        {Start::Recovering, {K::RNR, R, true, 0, 1}, "", S::Connected, "peer busy"},
        {Start::Recovering,
         {K::REJ, R, false, 0, 0},
         "I c S0 R0 'a', I c S1 R0 'b'",
         S::TimerRecovery,
         ""},
        {Start::Recovering, {K::RR, C, true, 0, 0}, "RR r F R0", S::TimerRecovery, ""},
        {Start::Recovering,
         {K::DISC, C, true},
         "UA r F",
         S::Disconnected,
         "disconnected peer-disc"},
        // Our DISC is out.
        {Start::Releasing, {K::UA, R, true}, "", S::Disconnected, "disconnected local"},
        {Start::Releasing, {K::DM, R, true}, "", S::Disconnected, "disconnected local"},
        {Start::Releasing, {K::DISC, C, true}, "UA r F", S::Disconnected, "disconnected local"},
        {Start::Releasing, {K::SABM, C, true}, "DM r F", S::AwaitingRelease, ""},
        {Start::Releasing, {K::I, C, true, 0, 0, "x"}, "DM r F", S::AwaitingRelease, ""},
    };
    for (const Row& row : rows) {
        // A new station for each row, so no sequence number, timer or link carries over.
        Ax25Station st;
        Ax25Settings settings = st.stack.settings();
        // Must come before reach, which sends "ab": the in-flight rows expect it as two frames.
        settings.iFieldLimit = 1;
        st.stack.setSettings(settings);
        reach(st, row.start);
        st.fromPeer(row.in.kind, row.in.role, row.in.pollFinal, row.in.ns, row.in.nr, row.in.info);
        const std::string what = std::string(startName(row.start)) + " + " +
                                 Ax25KindName(row.in.kind) + (row.in.role == C ? " c" : " r") +
                                 (row.in.pollFinal ? " P/F" : "") + " N(S)" +
                                 std::to_string(row.in.ns) + " N(R)" + std::to_string(row.in.nr);
        EXPECT_EQ(st.sent(), row.sent) << what;
        // Compared by name, so a failure prints the states in words. A link that is gone reads as
        // Disconnected.
        EXPECT_EQ(Ax25LinkStateName(st.state()), std::string(Ax25LinkStateName(row.after))) << what;
        EXPECT_EQ(st.events(), row.events) << what;
    }
}

// The timers, each where it runs: how long it takes, what it sends, and the end of the retries.
TEST(Ax25LinkStates, TimersAndTheirRetries) {
    struct TimerRow {
        Start start;
        unsigned digipeaters;
        // FRACK is stretched by the path, by 2 x digipeaters + 1: 3000 ms direct, 9000 over one
        // and 15000 over two.
        Ax25Millis first;      // T1 (or T3) at the start
        const char* eachRetry; // what every retry sends
        const char* last;      // what the last expiry sends
        const char* events;    // and reports
    };
    // FRACK 3 s, RETRY 3, CHECK 60 s.
    const TimerRow rows[] = {
        {Start::Calling, 0, 3000, "SABM c P", "", "connect failed retries"},
        {Start::Calling, 2, 15000, "SABM c P", "", "connect failed retries"},
        {Start::Calling22, 1, 9000, "SABME c P", "", "connect failed retries"},
        {Start::InFlight, 0, 3000, "RR c P R0", "DM r", "disconnected retries"},
        {Start::Releasing, 0, 3000, "DISC c P", "", "disconnected local"},
    };
    for (const TimerRow& row : rows) {
        Ax25Station st;
        Ax25Path path;
        const char* const digis[] = {"W0XI", "N0GRG", "KCI"};
        for (unsigned i = 0; i < row.digipeaters; ++i) path.push(*ParseAx25Address(digis[i]));
        Ax25Settings settings = st.stack.settings();
        settings.offerVersion22 = row.start == Start::Calling22;
        st.stack.setSettings(settings);
        // reach connects without a path, so rows with digipeaters connect here. They are calling
        // rows, for which the connect request is all that is needed.
        if (row.digipeaters > 0) {
            st.stack.connect(st.key, path, st.now);
        } else {
            reach(st, row.start);
        }
        st.sent();
        st.events();
        const std::string what = startName(row.start);
        // runTimer moves the clock to the next deadline and returns how long that took. This first
        // expiry sends retry 1.
        EXPECT_EQ(st.runTimer(), row.first) << what;
        for (unsigned retry = 1; retry <= 3; ++retry) {
            EXPECT_EQ(st.sent(), row.eachRetry) << what << ", retry " << retry;
            EXPECT_EQ(st.events(), "") << what;
            // After retries 1 and 2 this expiry sends the next one; after retry 3 it gives up. A
            // direct call therefore ends after four waits of 3000 ms, 12000 in all.
            EXPECT_EQ(st.runTimer(), row.first) << what << ", after retry " << retry;
        }
        EXPECT_EQ(st.sent(), row.last) << what;
        EXPECT_EQ(st.events(), row.events) << what;
        EXPECT_EQ(st.stack.linkCount(), 0u) << what;
        EXPECT_FALSE(st.stack.nextDeadline()) << what << ": a timer left with no link";
    }
}

TEST(Ax25LinkStates, AnIdleLinkIsCheckedAfterT3AndAnAnswerKeepsItUp) {
    Ax25Station st;
    reach(st, Start::Connected);
    EXPECT_EQ(st.runTimer(), 60000);
    EXPECT_EQ(st.sent(), "RR c P R0");
    EXPECT_EQ(st.state(), S::TimerRecovery);
    // The F bit matters: an RR without it would leave the link in TimerRecovery.
    st.fromPeer(K::RR, R, true, 0, 0);
    EXPECT_EQ(st.state(), S::Connected);
    EXPECT_EQ(st.runTimer(), 60000) << "the check starts again";
}

TEST(Ax25LinkStates, AcknowledgementWaitsT2ForMoreFramesAndGoesWithAnIFrameWhenThereIsOne) {
    Ax25Station st;
    reach(st, Start::Connected);
    st.fromPeer(K::I, C, false, 0, 0, "one");
    st.fromPeer(K::I, C, false, 1, 0, "two");
    EXPECT_EQ(st.sent(), "");
    EXPECT_EQ(st.runTimer(), 500) << "RESPTIME";
    // One RR covers both frames: R2 says that S0 and S1 have arrived and S2 is next.
    EXPECT_EQ(st.sent(), "RR r R2");
    EXPECT_EQ(st.events(), "data 'one', data 'two'");

    st.fromPeer(K::I, C, false, 2, 0, "three");
    st.stack.send(st.key, "back", st.now);
    EXPECT_EQ(st.sent(), "I c S0 R3 'back'") << "the I frame carries the acknowledgement";
    EXPECT_EQ(st.runTimer(), 3000) << "T1 for the I frame, no T2 left";
}

TEST(Ax25LinkStates, TheWindowIsMaxframeAndDataIsCutAtTheIFieldLimitOnly) {
    Ax25Station st;
    Ax25Settings settings = st.stack.settings();
    settings.maxFrame = 2;
    settings.iFieldLimit = 4;
    st.stack.setSettings(settings);
    reach(st, Start::Connected);
    // Reports of outstanding frames have to be switched on; the other tests leave them off and see
    // none in their events.
    st.out.outstandingEvents = true;
    // Ten bytes at four a frame make 'abcd', 'efgh' and 'ij'. The window of 2 lets the first two
    // out, and the third waits, though it counts as outstanding.
    st.stack.send(st.key, "abcdefghij", st.now);
    EXPECT_EQ(st.sent(), "I c S0 R0 'abcd', I c S1 R0 'efgh'");
    EXPECT_EQ(st.events(), "outstanding 3");
    // R1 settles S0 and frees one place in the window, so S2 goes out at once, leaving S1 and S2
    // outstanding.
    st.fromPeer(K::RR, R, false, 0, 1);
    EXPECT_EQ(st.sent(), "I c S2 R0 'ij'");
    st.fromPeer(K::RR, R, false, 0, 3);
    EXPECT_EQ(st.sent(), "");
    EXPECT_EQ(st.events(), "outstanding 2, outstanding 0");
}

TEST(Ax25LinkStates, APeerThatSaysRnrGetsNoIFramesAndIsPolledUntilItIsReady) {
    Ax25Station st;
    reach(st, Start::Connected);
    st.fromPeer(K::RNR, R, false, 0, 0);
    // The data is accepted and queued, not refused: it goes out as soon as the peer's RR arrives
    // below.
    st.stack.send(st.key, "held", st.now);
    EXPECT_EQ(st.sent(), "");
    EXPECT_EQ(st.events(), "peer busy");
    st.fromPeer(K::RR, R, false, 0, 0);
    EXPECT_EQ(st.sent(), "I c S0 R0 'held'");
    EXPECT_EQ(st.events(), "peer ready");
    // This RNR does two jobs: R1 acknowledges 'held', and the peer is busy again, so "more" stays
    // queued.
    st.fromPeer(K::RNR, R, false, 0, 1);
    st.stack.send(st.key, "more", st.now);
    EXPECT_EQ(st.sent(), "");
    for (int poll = 0; poll < 6; ++poll) { // more polls than RETRY: a busy peer is not lost
        EXPECT_EQ(st.runTimer(), 3000);
        EXPECT_EQ(st.sent(), "RR c P R0");
        // The answer with F ends the poll and starts the retry count afresh, while RNR keeps the
        // peer busy, so another poll follows after T1.
        st.fromPeer(K::RNR, R, true, 0, 1);
    }
    EXPECT_EQ(st.state(), S::Connected);
}

TEST(Ax25LinkStates, WhileTheTerminalHoldsUsFramesAreRefusedWithRnrAndAskedForAgainAfter) {
    Ax25Station st;
    reach(st, Start::Connected);
    st.stack.setBusy(true, st.now);
    EXPECT_EQ(st.sent(), "RNR r R0");
    // The P bit demands an answer even while busy. It repeats R0, as the frame was not taken and
    // S0 is still the one expected.
    st.fromPeer(K::I, C, true, 0, 0, "lost");
    EXPECT_EQ(st.sent(), "RNR r F R0");
    EXPECT_EQ(st.events(), "") << "no data taken while busy";
    st.stack.setBusy(false, st.now);
    // A frame was turned away, so REJ asks for it again; an RR would leave the peer to find out by
    // its own timer.
    EXPECT_EQ(st.sent(), "REJ r R0");
    st.fromPeer(K::I, C, false, 0, 0, "again");
    EXPECT_EQ(st.events(), "data 'again'");

    // In the second round no frame arrives between the two calls. R1 shows that "again" was
    // counted.
    st.stack.setBusy(true, st.now);
    st.stack.setBusy(false, st.now);
    EXPECT_EQ(st.sent(), "RNR r R1, RR r R1") << "nothing turned away: RR";
}

TEST(Ax25LinkStates, IncomingConnectsFollowConokAndUsers) {
    struct Case {
        const char* what;
        bool conok;
        std::size_t users;
        bool accept22;
        Ax25Kind request;
        const char* sent;
        const char* events;
    };
    // USERS full is tested with a limit of 0, so no first link is needed to fill it. A refused
    // SABM is reported to the layer above, but a refused SABME is not: DM is the answer that makes
    // a 2.2 caller try again with SABM.
    const Case cases[] = {
        {"accepted", true, 1, true, K::SABM, "UA r F", "connected in"},
        {"CONOK off", false, 1, true, K::SABM, "DM r F", "refused N0KN-1"},
        {"USERS full", true, 0, true, K::SABM, "DM r F", "refused N0KN-1"},
        {"SABME to a 2.0 station", true, 1, false, K::SABME, "DM r F", ""},
    };
    for (const Case& c : cases) {
        Ax25Station st;
        Ax25Settings settings = st.stack.settings();
        settings.acceptVersion22 = c.accept22;
        st.stack.setSettings(settings);
        st.stack.setIncoming(c.conok, c.users);
        st.fromPeer(c.request, C, true);
        EXPECT_EQ(st.sent(), c.sent) << c.what;
        EXPECT_EQ(st.events(), c.events) << c.what;
    }
}

TEST(Ax25LinkStates, TheLayerAboveIsAskedAboutEachConnectTheLimitsLetBy) {
    Ax25Station st;
    st.out.admitting = false;
    // The peer's frame came through W0XI and then N0GRG, both marked as repeated. The layer above
    // is shown the way back, so the order is reversed.
    st.pathIn.push(*ParseAx25Address("W0XI"), true);
    st.pathIn.push(*ParseAx25Address("N0GRG"), true);
    st.fromPeer(K::SABM, C, true);
    EXPECT_EQ(st.sent(), "DM r F");
    EXPECT_EQ(st.events(), "") << "refused above: the layer above tells it";
    EXPECT_EQ(st.out.asked, std::vector<std::string>{"N0KN-1 via N0GRG,W0XI"});
    EXPECT_EQ(st.stack.linkCount(), 0u);

    // The layer above would still refuse, but with CONOK off the stack must decide alone, so the
    // list of questions keeps its one entry.
    st.stack.setIncoming(false, 2);
    st.fromPeer(K::SABM, C, true);
    EXPECT_EQ(st.out.asked.size(), 1u) << "CONOK off: not asked";
}

TEST(Ax25LinkStates, ASabmAfterDataIsAFreshStartAndWhatWasInFlightGoesAgain) {
    Ax25Station st;
    Ax25Settings settings = st.stack.settings();
    settings.iFieldLimit = 1;
    st.stack.setSettings(settings);
    reach(st, Start::InFlight);
    // The SABM resets the sequence numbers on both sides. The unacknowledged 'a' and 'b' are kept
    // and numbered again from S0, after the UA has gone out.
    st.fromPeer(K::SABM, C, true);
    EXPECT_EQ(st.sent(), "UA r F, I c S0 R0 'a', I c S1 R0 'b'");
    EXPECT_EQ(st.state(), S::Connected);
}

TEST(Ax25LinkStates, AFrmrWhileConnectedReestablishesAndKeepsTheData) {
    Ax25Station st;
    Ax25Settings settings = st.stack.settings();
    settings.iFieldLimit = 1;
    st.stack.setSettings(settings);
    reach(st, Start::InFlight);
    // A rejected frame can't be mended by a repeat, so the link is set up anew. The data is held
    // back until the peer's UA confirms it, then starts again at S0.
    st.fromPeer(K::FRMR, R, false);
    EXPECT_EQ(st.sent(), "SABM c P");
    st.fromPeer(K::UA, R, true);
    EXPECT_EQ(st.sent(), "I c S0 R0 'a', I c S1 R0 'b'");
    EXPECT_EQ(st.events(), "") << "the layer above saw no new connect";
}

} // namespace

} // namespace vektnc
