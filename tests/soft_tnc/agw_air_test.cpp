// SPDX-License-Identifier: GPL-2.0-or-later
// The AGW air against a fake modem in virtual time: what it asks of the modem byte for byte,
// and what it tells the interpreter of the modem's answers and events.

#include "agw_wire.h"
#include "platform/soft_tnc/agw_air.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vektnc {
namespace {

using kpc3::Link;
using kpc3::LinkEnd;

// What the interpreter is told, one line per event.
class RecordedEvents : public kpc3::AirEvents {
public:
    // Lines pile up in the order the events arrive, so a comparison checks the order as well as
    // the content.
    std::vector<std::string> lines;
    void registered(std::string_view call, bool accepted) override {
        lines.push_back("registered " + std::string(call) + (accepted ? " ok" : " refused"));
    }
    void linkUp(const Link& link) override { lines.push_back("up " + name(link)); }
    void linkDown(const Link& link, LinkEnd why) override {
        // Indexed by the numeric value of LinkEnd, so the texts must stay in the order of its
        // enumerators. A new or moved enumerator needs the same change here.
        static const char* const whys[] = {"requested", "far end", "busy", "retries", "lost"};
        lines.push_back("down " + name(link) + " " + whys[static_cast<int>(why)]);
    }
    void incoming(const Link& link, const kpc3::Path& via) override {
        std::string path;
        // A hop that has already repeated the frame gets a star, so a path of W0XI, repeated,
        // reads " W0XI*".
        for (const kpc3::Hop& hop : via) path += " " + hop.call + (hop.repeated ? "*" : "");
        lines.push_back("incoming " + name(link) + path);
    }
    void received(const Link& link, std::string_view data) override {
        lines.push_back("data " + name(link) + " " + std::string(data));
    }
    void heard(const kpc3::HeardFrame& frame) override {
        lines.push_back("heard " + frame.from + ">" + frame.to + " " + frame.data);
    }
    void outstanding(const Link& link, int frames) override {
        lines.push_back("outstanding " + name(link) + " " + std::to_string(frames));
    }
    // Hands the lines over and leaves the list empty, so the next take() shows just what happened
    // since this one. Tests also call it to drop events they don't compare.
    std::vector<std::string> take() { return std::exchange(lines, {}); }

private:
    static std::string name(const Link& link) { return link.local + ">" + link.remote; }
};

class AgwAirTest : public ::testing::Test {
protected:
    // The sink is attached before the call is registered, because with no modem up registerCall
    // reports its result at once. That line is dropped here. The frames modemUp queues are left in
    // the buffer, so most tests begin with written() to clear them or compare with
    // written().back().
    void SetUp() override {
        air.attach(events);
        air.registerCall("N0CALL"); // before the modem: taken at once, registered when it is up
        events.take();
        air.modemUp(now);
    }
    // What the air wrote to the modem since the last look.
    std::vector<AgwWireFrame> written() {
        // Parses the whole output buffer, then clears it through the reference toModem() returns,
        // so a frame is seen by one call only. An empty result means the air asked nothing of the
        // modem.
        std::vector<AgwWireFrame> frames = AgwFramesIn(air.toModem());
        air.toModem().clear();
        return frames;
    }
    // Feeds raw bytes as if they had been read from the socket at virtual time `now`. True means
    // the air accepts the peer; false means it has found a fault, described by faultText().
    bool modemSays(const std::string& wire) {
        return air.fromModem(
            std::span(reinterpret_cast<const std::uint8_t*>(wire.data()), wire.size()), now);
    }
    // Brings the fixture's link up by our own connect and drops the frames and events this causes,
    // so the caller starts clean. The answer names the far station first and our call second, the
    // reverse of the request. A failed ASSERT here leaves this helper only, not the test that
    // called it.
    void linkUp() {
        air.connect(link, {});
        written();
        ASSERT_TRUE(modemSays(AgwWire('C', "N0KN-1", "N0CALL",
                                      std::string("*** CONNECTED With Station N0KN-1\r\0", 36))));
        events.take();
    }

    // Virtual clock in milliseconds. It moves only when a test adds to it, so deadlines can be
    // compared exactly and no test sleeps.
    std::int64_t now = 1000;
    AgwAir air;
    RecordedEvents events;
    // Our own call comes first, the far station second.
    const Link link{"N0CALL", "N0KN-1"};
};

TEST_F(AgwAirTest, RegistersTheCallAndAsksForRawFramesOnEveryConnection) {
    // These are the frames from SetUp: 'X' registers the call, 'k' turns raw monitoring on.
    EXPECT_EQ(written(),
              (std::vector<AgwWireFrame>{{'X', "N0CALL", "", "", 0}, {'k', "", "", "", 0}}));
    ASSERT_TRUE(modemSays(AgwWire('X', "N0CALL", "", "\x01")));
    EXPECT_TRUE(events.take().empty()); // that one nobody waits for

    // A new call: the old one dropped, the new one asked for and its answer told.
    air.registerCall("N0CALL-7");
    EXPECT_EQ(written(), (std::vector<AgwWireFrame>{{'x', "N0CALL", "", "", 0},
                                                    {'X', "N0CALL-7", "", "", 0}}));
    // The data byte of the answer decides: 1 means accepted, 0 refused. Until it comes, no event
    // is told, unlike the registration made with no modem up.
    ASSERT_TRUE(modemSays(AgwWire('X', "N0CALL-7", "", "\x01")));
    EXPECT_EQ(events.take(), std::vector<std::string>{"registered N0CALL-7 ok"});

    // Refused: told so, and the call before registered again.
    air.registerCall("BAD");
    written();
    // The explicit length is needed: built from a plain "\0" literal the data would be empty, not
    // one zero byte.
    ASSERT_TRUE(modemSays(AgwWire('X', "BAD", "", std::string("\0", 1))));
    EXPECT_EQ(events.take(), std::vector<std::string>{"registered BAD refused"});
    EXPECT_EQ(written(), (std::vector<AgwWireFrame>{{'X', "N0CALL-7", "", "", 0}}));

    // The modem back after a loss: the call again, raw monitoring again.
    air.modemDown();
    air.modemUp(now);
    EXPECT_EQ(written(),
              (std::vector<AgwWireFrame>{{'X', "N0CALL-7", "", "", 0}, {'k', "", "", "", 0}}));
}

TEST_F(AgwAirTest, ConnectsDirectAndThroughDigipeaters) {
    written();
    air.connect(link, {});
    // A path changes the frame kind from 'C' to 'v' and puts the digipeaters in the data.
    air.connect({"N0CALL", "KB0NYK"}, {"W0XI", "N0GRG-12"});
    const std::vector<AgwWireFrame> frames = written();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0], (AgwWireFrame{'C', "N0CALL", "N0KN-1", "", 0}));
    EXPECT_EQ(frames[1].kind, 'v');
    EXPECT_EQ(frames[1].to, "KB0NYK");
    // One count byte, then ten bytes a call, padded with NULs: 1 + (4 + 6) + (8 + 2) = 21. The
    // length is given because the text holds NULs.
    EXPECT_EQ(frames[1].data, std::string("\x02W0XI\0\0\0\0\0\0N0GRG-12\0\0", 21));

    // The second connect is answered while the first is still pending. The air finds the link by
    // the calls in the header, turned round: from KB0NYK to N0CALL is the link N0CALL>KB0NYK.
    ASSERT_TRUE(modemSays(AgwWire('C', "KB0NYK", "N0CALL", "*** CONNECTED With Station KB0NYK\r")));
    ASSERT_TRUE(modemSays(AgwWire('D', "KB0NYK", "N0CALL", "Hello\r", 0xF0)));
    EXPECT_EQ(events.take(),
              (std::vector<std::string>{"up N0CALL>KB0NYK", "data N0CALL>KB0NYK Hello\r"}));
}

TEST_F(AgwAirTest, HowLinksEnd) {
    struct Case {
        const char* name;
        bool upFirst;
        bool ourRequest;
        std::string text;
        const char* told;
    };
    // The modem's text alone does not tell the reason. "DISCONNECTED From" means "far end" on a
    // link that was up, "busy" on one that never came up, and "requested" when we asked for the
    // end. RETRYOUT gives "retries" in both states.
    const std::vector<Case> cases = {
        {"far end", true, false, "*** DISCONNECTED From Station N0KN-1\r", "far end"},
        {"link failed", true, false, "*** DISCONNECTED RETRYOUT With N0KN-1\r", "retries"},
        {"nobody answers", false, false, "*** DISCONNECTED RETRYOUT With N0KN-1\r", "retries"},
        {"refused", false, false, "*** DISCONNECTED From Station N0KN-1\r", "busy"},
        {"ours", true, true, "*** DISCONNECTED From Station N0KN-1\r", "requested"},
    };
    // One air serves all cases, so a case must leave no trace of its link, or the next connect to
    // the same station would start from a wrong state.
    for (const Case& c : cases) {
        air.connect(link, {});
        if (c.upFirst) {
            // The text stops before the station's name and the link still comes up, since the
            // calls are taken from the header.
            ASSERT_TRUE(modemSays(AgwWire('C', "N0KN-1", "N0CALL", "*** CONNECTED With Station")));
        }
        written();
        if (c.ourRequest) {
            // Nothing is outstanding on this link, so the 'd' goes out at once; with frames still
            // unacknowledged it would wait.
            air.disconnect(link);
            EXPECT_EQ(written(), (std::vector<AgwWireFrame>{{'d', "N0CALL", "N0KN-1", "", 0}}));
        }
        // Drops the "up" line, so the comparison below sees the end of the link alone.
        events.take();
        ASSERT_TRUE(modemSays(AgwWire('d', "N0KN-1", "N0CALL", c.text)));
        EXPECT_EQ(events.take(),
                  std::vector<std::string>{std::string("down N0CALL>N0KN-1 ") + c.told})
            << c.name;
        // The link is gone: its late data is nobody's.
        ASSERT_TRUE(modemSays(AgwWire('D', "N0KN-1", "N0CALL", "late")));
        EXPECT_TRUE(events.take().empty()) << c.name;
    }
}

TEST_F(AgwAirTest, AStationThatCallsUsComesWithThePathItsRequestCameBy) {
    // Its connect request heard first (raw: the port byte, then the frame).
    const std::string sabm = std::string("\0", 1) + "\x9C\x60\x86\x82\x98\x98\x60" +
                             "\x96\x84\x60\x9C\xB2\x96\x60" + "\xAE\x60\xB0\x92\x40\x40\xE1" +
                             "\x3F";
    ASSERT_TRUE(modemSays(AgwWire('K', "KB0NYK", "N0CALL", sabm)));
    // No connect of ours is pending for KB0NYK, so this is told as incoming rather than up. The
    // frame has no field for a path; the W0XI* told below comes from the request heard just
    // before, which is why the air must remember it.
    ASSERT_TRUE(modemSays(AgwWire('C', "KB0NYK", "N0CALL", "*** CONNECTED To Station KB0NYK\r")));
    EXPECT_EQ(events.take(),
              (std::vector<std::string>{"heard KB0NYK>N0CALL ", "incoming N0CALL>KB0NYK W0XI*"}));
    // Refused (over the USERS limit): the modem is told to end it.
    air.refuse({"N0CALL", "KB0NYK"});
    // Looks at the last frame alone, because the registration frames from SetUp are still in the
    // buffer.
    EXPECT_EQ(written().back(), (AgwWireFrame{'d', "N0CALL", "KB0NYK", "", 0}));
}

TEST_F(AgwAirTest, FramesOutstandingAskedWhileAnyAre) {
    linkUp();
    written();
    // One question is in flight at a time: the first send asks it, and the next two add data
    // without asking again.
    air.send(link, "one");
    air.send(link, "two");
    air.send(link, "three");
    // The question after the first frame; the modem's answer counts what went before it.
    EXPECT_EQ(written(), (std::vector<AgwWireFrame>{{'D', "N0CALL", "N0KN-1", "one", 0xF0},
                                                    {'Y', "N0CALL", "N0KN-1", "", 0},
                                                    {'D', "N0CALL", "N0KN-1", "two", 0xF0},
                                                    {'D', "N0CALL", "N0KN-1", "three", 0xF0}}));
    // The count goes up with each send, without waiting for the modem's answer.
    EXPECT_EQ(events.take(), (std::vector<std::string>{"outstanding N0CALL>N0KN-1 1",
                                                       "outstanding N0CALL>N0KN-1 2",
                                                       "outstanding N0CALL>N0KN-1 3"}));
    // The count is four bytes, low byte first. It covers the frames sent before the question, and
    // "two" and "three" went after it, so the air tells 1 + 2 = 3.
    ASSERT_TRUE(modemSays(AgwWire('Y', "N0CALL", "N0KN-1", std::string("\x01\0\0\0", 4))));
    EXPECT_EQ(events.take(), std::vector<std::string>{"outstanding N0CALL>N0KN-1 3"});
    // The next question is due PollMs after the answer, so a tick after 100 ms writes nothing and
    // the one at PollMs writes 'Y'.
    EXPECT_EQ(air.nextDeadline(), now + AgwAir::PollMs);
    EXPECT_TRUE(air.tick(now + 100));
    EXPECT_TRUE(written().empty());
    now += AgwAir::PollMs;
    EXPECT_TRUE(air.tick(now));
    EXPECT_EQ(written(), (std::vector<AgwWireFrame>{{'Y', "N0CALL", "N0KN-1", "", 0}}));
    // Nothing was sent after this question, so a zero is taken as it stands and the polling ends.
    ASSERT_TRUE(modemSays(AgwWire('Y', "N0CALL", "N0KN-1", std::string(4, '\0'))));
    EXPECT_EQ(events.take(), std::vector<std::string>{"outstanding N0CALL>N0KN-1 0"});
    // Nothing outstanding: no more questions, nothing to wake for.
    EXPECT_EQ(air.nextDeadline(), -1);
}

TEST_F(AgwAirTest, TheModemIsGivenTwoWindowsAndTheRestWaitsHere) {
    // The limit on frames held by the modem is twice MAXFRAME, here 2 x 4 = 8.
    air.configure(kpc3::AirSettings{}); // MAXFRAME 4
    linkUp();
    for (int i = 1; i <= 10; ++i) air.send(link, "frame " + std::to_string(i));
    std::vector<AgwWireFrame> frames = written();
    ASSERT_EQ(frames.size(), 9u); // eight frames and the question after the first
    EXPECT_EQ(frames.back().data, "frame 8");
    // The interpreter is told of all ten: eight with the modem and two waiting in the air.
    EXPECT_EQ(events.take().back(), "outstanding N0CALL>N0KN-1 10");
    // The modem has had the first only when asked.
    ASSERT_TRUE(modemSays(AgwWire('Y', "N0CALL", "N0KN-1", std::string("\x01\0\0\0", 4))));
    EXPECT_TRUE(written().empty());
    EXPECT_EQ(events.take(), std::vector<std::string>{"outstanding N0CALL>N0KN-1 10"});
    now += AgwAir::PollMs;
    air.tick(now);
    EXPECT_EQ(written(), (std::vector<AgwWireFrame>{{'Y', "N0CALL", "N0KN-1", "", 0}}));
    // Four of the eight acknowledged: the two waiting go, and the question after them.
    ASSERT_TRUE(modemSays(AgwWire('Y', "N0CALL", "N0KN-1", std::string("\x04\0\0\0", 4))));
    EXPECT_EQ(written(), (std::vector<AgwWireFrame>{{'D', "N0CALL", "N0KN-1", "frame 9", 0xF0},
                                                    {'D', "N0CALL", "N0KN-1", "frame 10", 0xF0},
                                                    {'Y', "N0CALL", "N0KN-1", "", 0}}));
    EXPECT_EQ(events.take(), std::vector<std::string>{"outstanding N0CALL>N0KN-1 6"});
    // An answer late beyond the time-out is not taken for a lost one before then.
    EXPECT_EQ(air.nextDeadline(), now + AgwAir::AnswerMs);
}

TEST_F(AgwAirTest, AnEndWaitsUntilTheFarStationHasEverything) {
    // The two answers used below: nothing left, and one frame left.
    const std::string zero(4, '\0'), one("\x01\0\0\0", 4);
    linkUp();
    air.send(link, "last words\r");
    written();
    // The modem would drop the frame it still holds: the end waits for it.
    air.disconnect(link);
    EXPECT_TRUE(written().empty());
    // One frame is still unacknowledged, so the 'd' is held back and the air goes on polling.
    ASSERT_TRUE(modemSays(AgwWire('Y', "N0CALL", "N0KN-1", one)));
    EXPECT_TRUE(written().empty());
    now += AgwAir::PollMs;
    air.tick(now);
    EXPECT_EQ(written(), (std::vector<AgwWireFrame>{{'Y', "N0CALL", "N0KN-1", "", 0}}));
    // The zero count releases the 'd' that was held. The link is told down only when the modem
    // confirms, and as "requested", because the wish to end was kept while waiting.
    ASSERT_TRUE(modemSays(AgwWire('Y', "N0CALL", "N0KN-1", zero)));
    EXPECT_EQ(written(), (std::vector<AgwWireFrame>{{'d', "N0CALL", "N0KN-1", "", 0}}));
    events.take();
    ASSERT_TRUE(modemSays(AgwWire('d', "N0KN-1", "N0CALL", "*** DISCONNECTED From Station")));
    EXPECT_EQ(events.take(), std::vector<std::string>{"down N0CALL>N0KN-1 requested"});

    // Asked twice, it ends at once.
    linkUp();
    air.send(link, "more");
    written();
    // The first call would wait for "more"; the second gives up on it. One 'd' is written, not
    // two.
    air.disconnect(link);
    air.disconnect(link);
    EXPECT_EQ(written(), (std::vector<AgwWireFrame>{{'d', "N0CALL", "N0KN-1", "", 0}}));
}

TEST_F(AgwAirTest, AQuestionLeftUnansweredIsAskedInTheOtherOrder) {
    air.modemDown();
    air.modemUp(now);
    // With this answer the peer has shown itself to be a modem, so a later silence about 'Y' is
    // not taken as a fault.
    ASSERT_TRUE(modemSays(AgwWire('X', "N0CALL", "", "\x01")));
    // The far station opened this link. The first question still names our call first, as on links
    // we opened.
    ASSERT_TRUE(modemSays(AgwWire('C', "KB0NYK", "N0CALL", "*** CONNECTED To Station KB0NYK\r")));
    written();
    const Link theirs{"N0CALL", "KB0NYK"};
    air.send(theirs, "data");
    EXPECT_EQ(written().back(), (AgwWireFrame{'Y', "N0CALL", "KB0NYK", "", 0}));
    // When AnswerMs passes with no answer, the air asks again with the calls swapped instead of
    // failing, so tick() still returns true.
    now += AgwAir::AnswerMs;
    EXPECT_TRUE(air.tick(now));
    EXPECT_EQ(written(), (std::vector<AgwWireFrame>{{'Y', "KB0NYK", "N0CALL", "", 0}}));
    events.take();
    // The answer comes with the calls swapped too, and is still matched to the link N0CALL>KB0NYK.
    ASSERT_TRUE(modemSays(AgwWire('Y', "KB0NYK", "N0CALL", std::string(4, '\0'))));
    EXPECT_EQ(events.take(), std::vector<std::string>{"outstanding N0CALL>KB0NYK 0"});
}

TEST_F(AgwAirTest, LinksOfAModemThatWentAreToldLostWhenItIsBack) {
    linkUp();
    // This connect is still unanswered when the modem goes; it is told lost in the end, just like
    // the link that was up.
    air.connect({"N0CALL", "W1AW"}, {});
    air.modemDown();
    EXPECT_TRUE(events.take().empty());
    // Meanwhile: a connect has no air, data goes nowhere, a call change is taken at once.
    air.connect({"N0CALL", "KB0NYK"}, {});
    air.send(link, "lost text");
    air.registerCall("N0CALL-2");
    EXPECT_EQ(events.take(),
              (std::vector<std::string>{"down N0CALL>KB0NYK retries", "registered N0CALL-2 ok"}));
    // Nothing is queued for the next connection: the text sent meanwhile is dropped, and modemUp
    // alone starts the new output.
    EXPECT_TRUE(air.toModem().empty());
    air.modemUp(now);
    EXPECT_EQ(events.take(),
              (std::vector<std::string>{"down N0CALL>N0KN-1 lost", "down N0CALL>W1AW lost"}));
    EXPECT_EQ(written(),
              (std::vector<AgwWireFrame>{{'X', "N0CALL-2", "", "", 0}, {'k', "", "", "", 0}}));
}

TEST_F(AgwAirTest, APeerThatIsNoModemIsAFault) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string fault;
    };
    // The length sits in bytes 28 to 31, low byte first: FF FF FF 7F is 0x7FFFFFFF, or 2147483647.
    // The HTTP text has letters there, which also read as a huge length. Its fifth byte, '/', is
    // no valid kind either, but the length is what gets reported.
    std::string huge = AgwWire('D', "N0KN-1", "N0CALL");
    huge[28] = '\xFF', huge[29] = '\xFF', huge[30] = '\xFF', huge[31] = '\x7F';
    const std::vector<Case> cases = {
        {"huge length", huge, "announced a frame of 2147483647 bytes"},
        {"unknown kind", AgwWire('Z', "", ""), "sent a frame of unknown kind 0x5A"},
        {"a web server", "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\n\r\n",
         "announced a frame of"},
    };
    for (const Case& c : cases) {
        // A fault sticks, as the tick() below shows, so each case needs an air of its own.
        AgwAir fresh;
        fresh.attach(events);
        fresh.modemUp(now);
        EXPECT_FALSE(fresh.fromModem(
            std::span(reinterpret_cast<const std::uint8_t*>(c.bytes.data()), c.bytes.size()), now))
            << c.name;
        EXPECT_NE(fresh.faultText().find(c.fault), std::string::npos)
            << c.name << ": " << fresh.faultText();
        EXPECT_FALSE(fresh.tick(now)) << c.name;
    }
    // A peer that takes the connection and says nothing.
    EXPECT_EQ(air.nextDeadline(), now + AgwAir::AnswerMs);
    EXPECT_TRUE(air.tick(now + AgwAir::AnswerMs - 1));
    EXPECT_FALSE(air.tick(now + AgwAir::AnswerMs));
    EXPECT_EQ(air.faultText(), "does not answer as a software TNC's AGW port");
}

TEST_F(AgwAirTest, UnprotoFramesWithAndWithoutPath) {
    written();
    // The text's own last byte is 0xF0 and must pass unchanged; the protocol id is a separate
    // header field that happens to have the same value.
    air.sendUnproto({"N0CALL", "BEACON", {}, "Station on the air \xF0"});
    air.sendUnproto({"N0CALL", "CQ", {"WIDE1-1"}, "cq"});
    // Without a path the kind is 'M' and the data is the bare text. With one it is 'V', with the
    // path in front: 1 count byte + 10 for WIDE1-1 + 2 of text = 13.
    EXPECT_EQ(written(), (std::vector<AgwWireFrame>{
                             {'M', "N0CALL", "BEACON", "Station on the air \xF0", 0xF0},
                             {'V', "N0CALL", "CQ", std::string("\x01WIDE1-1\0\0\0cq", 13), 0xF0}}));
}

} // namespace
} // namespace vektnc
