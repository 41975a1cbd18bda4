// SPDX-License-Identifier: GPL-2.0-or-later
#include "script.h"
#include "stations.h"

#include <gtest/gtest.h>

namespace vektnc::tncsim {
namespace {
using Kind = ScriptAction::Kind;

// The parser has three outcomes: an event, nothing with `error` left empty (blank lines and
// comments), and nothing with a message. Each group of lines below pins one of them.
TEST(ScriptLine, ReadsEveryFormAndRejectsBrokenOnes) {
    struct Case {
        const char* line;
        std::int64_t afterMs;
        const char* when; // nullptr: a timed event
        Kind kind;
        const char* call;
        const char* to;
        const char* via;
        const char* text;
    };
    // The doubled backslashes hand the parser a backslash and a letter, while the last column
    // holds the real byte it must produce: `\\xF0` in the line becomes `\xf0`. Unquoted text runs
    // to the end of the line, spaces included. A `heard` line without `>` gets BEACON as its
    // destination.
    const Case good[] = {
        {"send cmd:", 0, nullptr, Kind::Send, "", "", "", "cmd:"},
        {"after 250 send *** CONNECTED to N0KN\\r\\n", 250, nullptr, Kind::Send, "", "", "",
         "*** CONNECTED to N0KN\r\n"},
        {"  send \"a \\\"quoted\\\" \\x7c\\xF0\\\\\"", 0, nullptr, Kind::Send, "", "", "",
         "a \"quoted\" |\xf0\\"},
        {"when \"MH L\\r\" send \"N0KN > ID\\r\\n\"", 0, "MH L\r", Kind::Send, "", "", "",
         "N0KN > ID\r\n"},
        {"when CONV after 40 data W1AW hello there\\r", 40, "CONV", Kind::Data, "W1AW", "", "",
         "hello there\r"},
        {"connect KB0NYK via W0XI,N0GRG", 0, nullptr, Kind::Connect, "KB0NYK", "", "W0XI,N0GRG",
         ""},
        {"after 5 disconnect W1AW", 5, nullptr, Kind::Disconnect, "W1AW", "", "", ""},
        {"heard N0KN>ID,IAH* N0KN/R", 0, nullptr, Kind::Heard, "N0KN", "ID", "IAH*", "N0KN/R"},
        {"heard WB0VEK on the air\\xf0", 0, nullptr, Kind::Heard, "WB0VEK", "BEACON", "",
         "on the air\xf0"},
        {"when BTEXT after 20 xoff", 20, "BTEXT", Kind::Xoff, "", "", "", ""},
        {"after 900 xon", 900, nullptr, Kind::Xon, "", "", "", ""},
        {"cts low", 0, nullptr, Kind::CtsLow, "", "", "", ""},
        {"cts high", 0, nullptr, Kind::CtsHigh, "", "", "", ""},
        {"after 10 beacon", 10, nullptr, Kind::Beacon, "", "", "", ""},
        {"quit", 0, nullptr, Kind::Quit, "", "", "", ""},
    };
    for (const Case& c : good) {
        SCOPED_TRACE(c.line);
        std::string error;
        const auto event = ParseScriptLine(c.line, error);
        // Stops the test on failure, because the checks below read through `event`.
        ASSERT_TRUE(event.has_value()) << error;
        EXPECT_EQ(event->afterMs, c.afterMs);
        EXPECT_EQ(event->when.has_value(), c.when != nullptr);
        if (c.when != nullptr && event->when) {
            EXPECT_EQ(*event->when, c.when);
        }
        EXPECT_EQ(event->action.kind, c.kind);
        EXPECT_EQ(event->action.call, c.call);
        EXPECT_EQ(event->action.to, c.to);
        EXPECT_EQ(event->action.via, c.via);
        EXPECT_EQ(event->action.text, c.text);
    }

    // The lone "\r" is what reading a file with CR LF line ends leaves of an empty line.
    for (const char* skipped : {"", "   ", "# a comment", "\r"}) {
        std::string error;
        EXPECT_FALSE(ParseScriptLine(skipped, error).has_value());
        EXPECT_EQ(error, "") << skipped;
    }
    // Among these are an unclosed quote, an unknown escape, a `\x` with one hex digit, an empty
    // `when` text and words left over after a complete action.
    for (const char* broken :
         {"after send x", "after 10", "send", "send \"open", "send \\q", "send \\x4", "connect",
          "data W1AW", "blink now", "connect W1AW over N0KN", "quit now", "when \"\" send x", "cts",
          "cts off", "xoff 10", "beacon now"}) {
        std::string error;
        EXPECT_FALSE(ParseScriptLine(broken, error).has_value()) << broken;
        EXPECT_NE(error, "") << broken;
    }
}

// `add` counts `after` from the time it is given, so the timed events fall due at 100 and 300. A
// `when` event has no due time until its text arrives, and it stays armed afterwards.
TEST(Script, RunsTimedEventsInOrderAndTextEventsEachTime) {
    std::vector<std::string> ran;
    Script script([&](const ScriptAction& action) { ran.push_back(action.text); });
    std::string error;
    script.add(*ParseScriptLine("after 300 send late", error), 0);
    script.add(*ParseScriptLine("after 100 send early", error), 0);
    script.add(*ParseScriptLine("when \"PING\\r\" send pong", error), 0);
    script.add(*ParseScriptLine("when \"GO\" after 50 send went", error), 0);
    EXPECT_EQ(script.nextDeadline(), 100);

    script.received("PI", 10);
    EXPECT_TRUE(ran.empty());
    script.received("NG\rxxPING\r", 20); // split across reads, then again
    EXPECT_EQ(ran, (std::vector<std::string>{"pong", "pong"}));
    // The 50 ms run from the arrival of the text: 60 + 50 = 110, which places this event between
    // the two timed ones.
    script.received("GO", 60);
    script.tick(109);
    EXPECT_EQ(ran, (std::vector<std::string>{"pong", "pong", "early"}));
    script.tick(110);
    EXPECT_EQ(ran.back(), "went");
    script.tick(299);
    EXPECT_EQ(ran.size(), 4u);
    script.tick(300);
    EXPECT_EQ(ran.back(), "late");
    // With -1 nothing is waiting for the clock: timed events run once, and the `when` events have
    // no due time of their own.
    EXPECT_EQ(script.nextDeadline(), -1);
}

TEST(SimulatedStations, BeaconAndAnswerConnects) {
    std::vector<Frame> heard;
    SimulatedStations stations(7, [&](const Frame& frame) { heard.push_back(frame); });
    for (std::int64_t t = 0; t <= 20000; t += 100) stations.tick(t);
    std::vector<std::string> beacons;
    for (const Frame& frame : heard) beacons.push_back(frame.from);
    // The count takes in every frame sent, so a second beacon or any other frame would fail it
    // too.
    EXPECT_EQ(beacons.size(), 4u) << "every station beacons once in its first 20 s";
    EXPECT_NE(std::find(beacons.begin(), beacons.end(), "WB0VEK"), beacons.end());

    heard.clear();
    // The answer comes 700 ms after the frame, at 30700, and carries the two calls swapped.
    stations.fromAir({FrameType::Connect, "N0CALL", "N0KN", "", ""}, 30000);
    stations.tick(30699);
    EXPECT_TRUE(heard.empty()) << "answered before a packet's time";
    stations.tick(30700);
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0], (Frame{FrameType::Accept, "N0KN", "N0CALL", "", ""}));
    EXPECT_EQ(heard[1].type, FrameType::Data);

    stations.fromAir({FrameType::Data, "N0CALL", "N0KN", "", "test \xfd\r"}, 31000);
    stations.fromAir({FrameType::Data, "N0CALL", "N0KN", "", "bye\r"}, 31000);
    stations.tick(31700);
    // Both lines came at 31000 and are answered in one tick, in order: the echo at index 2, the
    // disconnect last at index 4.
    ASSERT_EQ(heard.size(), 5u);
    EXPECT_EQ(heard[2].data, "N0KN heard: test \xfd\r");
    EXPECT_EQ(heard[4].type, FrameType::Disconnect);
    // Stations that only beacon take no connects; N0KN-1 takes them without beaconing.
    stations.fromAir({FrameType::Connect, "N0CALL", "W0XI-7", "", ""}, 40000);
    stations.tick(41000);
    EXPECT_EQ(heard.size(), 5u);
    // The call is matched without regard to case, and the answer gives it in upper case.
    stations.fromAir({FrameType::Connect, "N0CALL", "n0kn-1", "", ""}, 42000);
    stations.tick(42700);
    ASSERT_EQ(heard.size(), 7u);
    EXPECT_EQ(heard[5], (Frame{FrameType::Accept, "N0KN-1", "N0CALL", "", ""}));
}
} // namespace
} // namespace vektnc::tncsim
