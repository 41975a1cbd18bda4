// SPDX-License-Identifier: GPL-2.0-or-later
#include "fake_air.h"

#include "kpc3/interpreter.h"
#include "mkautocmd/default_file.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace vektnc::kpc3 {
namespace {

class InterpreterTest : public ::testing::Test {
protected:
    InterpreterTest() { make(); }
    void make() {
        air = FakeAir{};
        terminal = RecordingTerminal{};
        tnc = std::make_unique<Interpreter>(TestOptions(), terminal, air);
        air.events = tnc.get();
        tnc->start();
        // Echo off, so that an answer is what the TNC says of its own.
        type("ECHO OFF\r");
        air.requests.clear();
    }
    std::string type(std::string_view bytes) {
        terminal.take();
        tnc->fromTerminal(bytes, now);
        return terminal.take();
    }
    std::string at(std::int64_t ms) {
        terminal.take();
        now = ms;
        tnc->tick(now);
        return terminal.take();
    }
    // What `event` makes the TNC print.
    template <typename Event> std::string after(Event event) {
        terminal.take();
        event();
        return terminal.take();
    }
    static Link link(const std::string& remote) { return {"N0CALL", remote}; }
    void connectTo(const std::string& call) {
        type("C " + call + "\r");
        tnc->linkUp(link(call));
    }

    FakeAir air;
    RecordingTerminal terminal;
    std::unique_ptr<Interpreter> tnc;
    std::int64_t now = 0;
};

TEST_F(InterpreterTest, TheAirHearsTheCallAndTheSettingsAtStartAndOnChange) {
    EXPECT_EQ(air.registeredCalls, std::vector<std::string>{"N0CALL"});
    ASSERT_EQ(air.configured.size(), 1u);
    EXPECT_EQ(air.configured[0], AirSettings{}) << "the defaults are the KPC-3's";

    type("FRACK 7\rMAXFRAME 2\rPACLEN 0\rFULLDUP ON\rMONITOR OFF\r");
    ASSERT_EQ(air.configured.size(), 6u);
    AirSettings expected;
    expected.frack = 7;
    expected.maxframe = 2;
    expected.paclen = 0;
    expected.fulldup = true;
    expected.monitor = false;
    EXPECT_EQ(air.configured.back(), expected);

    // Settings the air has no use for, and a value that does not change, tell it nothing.
    type("RING OFF\rCTEXT hello\rFRACK 7\rFRACK 99\r");
    EXPECT_EQ(air.configured.size(), 6u);
}

TEST_F(InterpreterTest, MycallIsTheAirsToTakeOrRefuse) {
    EXPECT_EQ(type("MYCALL W1AW-3\r"), "MYCALL   was N0CALL\r\ncmd:");
    EXPECT_EQ(air.registeredCalls.back(), "W1AW-3");
    EXPECT_EQ(tnc->mycall(), "W1AW-3");

    // Refused: the bad-value answer, the call as it was, and the air given it back.
    air.answer = FakeAir::Answer::Refuse;
    // The "$" stands under the value: the prompt's four columns and the words before it.
    EXPECT_EQ(type("MY K1ABC\r"), std::string(4 + 3, ' ') + "$\r\nEH?\r\ncmd:");
    EXPECT_EQ(tnc->mycall(), "W1AW-3");
    EXPECT_EQ(air.registeredCalls.back(), "W1AW-3");
    // Not a call at all: the air is not asked.
    const std::size_t asked = air.registeredCalls.size();
    EXPECT_EQ(type("MYCALL N0/CALL\r"), std::string(4 + 7, ' ') + "$\r\nEH?\r\ncmd:");
    EXPECT_EQ(air.registeredCalls.size(), asked);

    // An answer that comes later: what is typed meanwhile waits for it, in order.
    air.answer = FakeAir::Answer::Later;
    EXPECT_EQ(type("MYCALL K1ABC\rMYCALL\r"), "");
    EXPECT_EQ(after([&] { tnc->registered("W9XYZ", true); }), "") << "not the call asked for";
    EXPECT_EQ(after([&] { tnc->registered("k1abc", true); }),
              "MYCALL   was W1AW-3\r\ncmd:MYCALL    K1ABC\r\ncmd:");

    // An air that never answers refuses: the terminal is not left waiting.
    EXPECT_EQ(type("MYCALL W9XYZ\r"), "");
    EXPECT_EQ(tnc->nextDeadline(), now + 10000);
    EXPECT_EQ(at(now + 9999), "");
    EXPECT_EQ(at(now + 1), std::string(4 + 7, ' ') + "$\r\nEH?\r\ncmd:");
    EXPECT_EQ(tnc->mycall(), "K1ABC");
    EXPECT_EQ(tnc->nextDeadline(), -1);
}

TEST_F(InterpreterTest, OutgoingConnectsAndHowTheyEnd) {
    struct Case {
        const char* name;
        LinkEnd why;
        const char* printed;
    };
    const Case cases[] = {
        {"unanswered", LinkEnd::RetryExceeded,
         "*** retry count exceeded\r\n*** DISCONNECTED\r\ncmd:"},
        {"refused", LinkEnd::Busy, "*** KB0NYK busy\r\n*** DISCONNECTED\r\ncmd:"},
        {"far end", LinkEnd::FarEnd, "*** DISCONNECTED\r\ncmd:"},
        {"modem gone", LinkEnd::Lost, "*** DISCONNECTED\r\ncmd:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        make();
        EXPECT_EQ(type("c kb0nyk v w0xi,n0grg\r"), "cmd:");
        EXPECT_EQ(air.requests, std::vector<std::string>{"connect N0CALL>KB0NYK W0XI N0GRG"});
        EXPECT_EQ(after([&] { tnc->linkUp(link("W1AW")); }), "") << "a link nobody asked for";
        EXPECT_EQ(after([&] { tnc->linkDown(link("KB0NYK"), c.why); }), c.printed);
        EXPECT_EQ(type("C\r"), "Link state is: DISCONNECTED\r\ncmd:");
    }

    // What no AX.25 address holds is a bad value, with the "$" under it; the air hears nothing.
    struct Bad {
        const char* typed;
        std::size_t column;
    };
    const Bad bad[] = {
        {"C N0/KN\r", 2},
        {"C TOOLONG1\r", 2},
        {"C N0KN-16\r", 2},
        {"C N0KN-\r", 2},
        {"C N0KN VIA W0XI,BAD_ONE\r", 16},
        {"C N0KN V D1,D2,D3,D4,D5,D6,D7,D8,D9\r", 33},
    };
    make();
    for (const Bad& b : bad)
        EXPECT_EQ(type(b.typed), std::string(4 + b.column, ' ') + "$\r\nEH?\r\ncmd:") << b.typed;
    EXPECT_TRUE(air.requests.empty());
    type("C N0KN V D1,D2,D3,D4,D5,D6,D7,D8\r");
    EXPECT_EQ(air.requests,
              std::vector<std::string>{"connect N0CALL>N0KN D1 D2 D3 D4 D5 D6 D7 D8"});

    make();
    type("CSTAMP ON\rC KB0NYK VIA W0XI\r");
    EXPECT_EQ(after([&] { tnc->linkUp(link("KB0NYK")); }),
              "01/09/88 08:25:15 *** CONNECTED to KB0NYK VIA W0XI\r\n");
    // Converse mode: the line goes out as data; D after Ctrl-C ends the link.
    type("hello\r");
    EXPECT_EQ(air.sent.back(), "hello\r");
    EXPECT_EQ(type("\x03"
                   "D\r"),
              "\r\ncmd:01/09/88 08:25:15 *** DISCONNECTED\r\ncmd:");
    EXPECT_EQ(air.requests.back(), "disconnect KB0NYK");
    EXPECT_EQ(after([&] { tnc->linkDown(link("KB0NYK"), LinkEnd::Requested); }), "")
        << "the air's word that the link is down comes after the report";
}

TEST_F(InterpreterTest, IncomingConnectsWithinTheLimits) {
    EXPECT_EQ(after([&] {
                  tnc->incoming(link("W1AW"), {{"W0XI", true}});
              }),
              "\a\a\a*** CONNECTED to W1AW VIA W0XI\r\n");
    EXPECT_EQ(air.requests.back(), "accept W1AW");
    type("on the air\r");
    EXPECT_EQ(air.sent.back(), "on the air\r") << "converse mode came with the connect";
    EXPECT_EQ(after([&] { tnc->received(link("W1AW"), "hi\rthere\r"); }), "hi\r\nthere\r\n");
    // A repeated connect of the same station is taken again, quietly.
    EXPECT_EQ(after([&] { tnc->incoming(link("W1AW"), {}); }), "");
    EXPECT_EQ(air.requests.back(), "accept W1AW");

    // USERS 1: the second caller is refused.
    EXPECT_EQ(after([&] { tnc->incoming(link("K1ABC"), {}); }), "*** connect request: K1ABC\r\n");
    EXPECT_EQ(air.requests.back(), "refuse K1ABC");
    EXPECT_EQ(after([&] { tnc->linkDown(link("W1AW"), LinkEnd::FarEnd); }),
              "*** DISCONNECTED\r\ncmd:");

    // A station that calls while we call it: one link, up.
    type("\x03"
         "C K1ABC\r");
    EXPECT_EQ(after([&] { tnc->incoming(link("K1ABC"), {}); }), "*** CONNECTED to K1ABC\r\n");
    EXPECT_EQ(air.requests.back(), "accept K1ABC");
    EXPECT_EQ(after([&] { tnc->linkDown(link("K1ABC"), LinkEnd::FarEnd); }),
              "*** DISCONNECTED\r\ncmd:");
    EXPECT_EQ(type("C\r"), "Link state is: DISCONNECTED\r\ncmd:") << "no second stream left";

    // CONOK OFF refuses every caller.
    type("CONOK OFF\r");
    EXPECT_EQ(after([&] { tnc->incoming(link("K1ABC"), {}); }), "*** connect request: K1ABC\r\n");
    EXPECT_EQ(air.requests.back(), "refuse K1ABC");
}

TEST_F(InterpreterTest, ConverseTextGoesOutInPaclenPieces) {
    struct Case {
        const char* paclen;
        std::size_t typed;
        std::vector<std::size_t> pieces;
    };
    const Case cases[] = {
        {"128", 300, {128, 128, 45}}, // the last piece ends in the CR
        {"128", 127, {128}},
        {"10", 25, {10, 10, 6}},
        {"0", 300, {256, 45}}, // PACLEN 0 is 256
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("PACLEN ") + c.paclen + ", " + std::to_string(c.typed));
        make();
        type(std::string("PACLEN ") + c.paclen + "\r");
        connectTo("W1AW");
        air.sent.clear();
        std::string text;
        for (std::size_t i = 0; i < c.typed; ++i) text.push_back(static_cast<char>('a' + i % 26));
        type(text + "\r");
        std::vector<std::size_t> sizes;
        std::string joined;
        for (const std::string& piece : air.sent) {
            sizes.push_back(piece.size());
            joined += piece;
        }
        EXPECT_EQ(sizes, c.pieces);
        EXPECT_EQ(joined, text + "\r") << "every byte once, in order";
    }

    // CTEXT to a caller is cut to PACLEN as well.
    make();
    type("PACLEN 10\rCMSG ON\rCTEXT Welcome to the station\r");
    tnc->incoming(link("W1AW"), {});
    EXPECT_EQ(air.sent, (std::vector<std::string>{"Welcome to", " the stati", "on\r"}));
}

TEST_F(InterpreterTest, FramesOutstandingBeyondMaxframeHoldTheTerminal) {
    type("USERS 2\rMAXFRAME 2\r");
    connectTo("W1AW");
    type("\x03");
    tnc->incoming(link("K1ABC"), {});
    EXPECT_FALSE(tnc->holdsTerminal());
    tnc->outstanding(link("K1ABC"), 2);
    EXPECT_FALSE(tnc->holdsTerminal()) << "MAXFRAME frames are still the window";
    tnc->outstanding(link("K1ABC"), 3);
    EXPECT_TRUE(tnc->holdsTerminal());
    tnc->outstanding(link("W1AW"), 1);
    EXPECT_TRUE(tnc->holdsTerminal()) << "one link is enough to hold";
    type("MAXFRAME 3\r");
    EXPECT_FALSE(tnc->holdsTerminal());
    tnc->outstanding(link("K1ABC"), 7);
    EXPECT_TRUE(tnc->holdsTerminal());
    tnc->linkDown(link("K1ABC"), LinkEnd::FarEnd);
    EXPECT_FALSE(tnc->holdsTerminal()) << "a link that ended holds nothing";
}

TEST_F(InterpreterTest, UnprotoAndBeaconFramesKeepEveryByte) {
    type("UNPROTO CQ VIA RELAY,WIDE2-2\rCONV\rcq de n0call \xf0\xfd\r");
    ASSERT_EQ(air.unproto.size(), 1u);
    EXPECT_EQ(air.unproto[0],
              (UnprotoFrame{"N0CALL", "CQ", {"RELAY", "WIDE2-2"}, "cq de n0call \xf0\xfd\r"}));
    type("\x03"
         "BT VEKTNC here \xf0\rB EVERY 1\r");
    at(59999);
    EXPECT_EQ(air.unproto.size(), 1u);
    at(60000);
    ASSERT_EQ(air.unproto.size(), 2u);
    EXPECT_EQ(air.unproto[1],
              (UnprotoFrame{"N0CALL", "BEACON", {"RELAY", "WIDE2-2"}, "VEKTNC here \xf0"}))
        << "a beacon takes UNPROTO's path";
    EXPECT_EQ(tnc->nextDeadline(), 120000);
}

TEST_F(InterpreterTest, TheTerminalsOwnCommandsAreAllTaken) {
    // What the terminal sends at start (the default begin commands, CSTAMP OFF) and at its end
    // (back to stream A, the end commands), as it sends them.
    const std::string file = mkautocmd::DefaultFileContents();
    std::vector<std::string> lines;
    for (std::size_t at = 0, end; (end = file.find("\r\n", at)) != std::string::npos; at = end + 2)
        lines.push_back(file.substr(at, end - at));
    ASSERT_EQ(lines.size(), 22u);
    std::string session = "\x03\r";
    for (std::size_t i = 1; i <= 10; ++i) session += lines[i] + "\r";
    session += "CSTAMP OFF\r";
    session += "\r\r\n|A\r\n\r\r\n\x03\r";
    for (std::size_t i = 12; i <= 21; ++i) session += lines[i] + "\r";
    type("ECHO ON\r");
    const std::string printed = type(session);
    EXPECT_EQ(printed.find("EH?"), std::string::npos) << printed;
    EXPECT_EQ(printed.find("out of range"), std::string::npos) << printed;
    EXPECT_NE(printed.find("BTEXT    was << KORVAN Terminal v7.2a ONLINE >> \xf0"),
              std::string::npos)
        << "the beacon marker kept";
    EXPECT_TRUE(air.requests.empty());
}

} // namespace
} // namespace vektnc::kpc3
