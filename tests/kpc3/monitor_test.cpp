// SPDX-License-Identifier: GPL-2.0-or-later
#include "fake_air.h"

#include "kpc3/interpreter.h"
#include "kpc3/monitor_form.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>

namespace vektnc::kpc3 {
namespace {

// Tests three things: the header MonitorHeader() makes of a frame, what an Interpreter prints and
// lists when such frames reach heard(), and whether Settings survive saved() and restore().
// frameOf() gives a frame from N0KN to KB0NYK, which the tests then change field by field. In
// MonitorTest, hear() and type() empty the terminal before they act, so each returns just what its
// own step printed. The heard lists, links and settings stay in the Interpreter between steps, so
// the order of steps within a test matters.
HeardFrame frameOf(FrameKind kind, Path via = {}) {
    HeardFrame frame;
    frame.from = "N0KN";
    frame.to = "KB0NYK";
    frame.via = std::move(via);
    frame.kind = kind;
    return frame;
}

TEST(MonitorHeader, TagsFollowMcomAndMresp) {
    HeardFrame iV2 = frameOf(FrameKind::I);
    iV2.version2 = true;
    // The two numbers show apart: MCOM alone prints ns, as <<I2>>, and MRESP adds nr, as <<I25>>.
    // The double brackets mark version 2.
    iV2.ns = 2;
    iV2.nr = 5;
    HeardFrame rrResponse = frameOf(FrameKind::Rr);
    rrResponse.version2 = true;
    rrResponse.command = false;
    rrResponse.nr = 1;
    // Keeps version 2 and nr 1 from the RR, so what differs is the kind and the command bit. The
    // bit decides the case of the letters: rr1 for a response, REJ1 for a command.
    HeardFrame rejCommand = rrResponse;
    rejCommand.kind = FrameKind::Rej;
    rejCommand.command = true;
    HeardFrame rnrV1 = frameOf(FrameKind::Rnr);
    rnrV1.command = false; // no command/response bits in 2.0's forerunner: upper case
    rnrV1.nr = 7;
    // With ns and nr left as HeardFrame sets them, the tag has no digits.
    HeardFrame iUnnumbered = frameOf(FrameKind::I);

    struct Case {
        const char* name;
        HeardFrame frame;
        bool mcom, mresp;
        std::optional<std::string> header;
    };
    // No value means that the frame gets no header at all, which is not the same as an empty one.
    const std::optional<std::string> hidden;
    const Case cases[] = {
        {"UI through digipeaters",
         frameOf(FrameKind::Ui, {{"IAH", true}, {"LAG", true}, {"AUS", false}}), false, false,
         "N0KN>KB0NYK,IAH,LAG*,AUS:"},
        {"UI tagged", frameOf(FrameKind::Ui), true, false, "N0KN>KB0NYK <UI>:"},
        {"I plain", iV2, false, false, "N0KN>KB0NYK:"},
        {"I with MCOM", iV2, true, false, "N0KN>KB0NYK <<I2>>:"},
        {"I with MRESP", iV2, true, true, "N0KN>KB0NYK <<I25>>:"},
        {"I of no numbers", iUnnumbered, true, false, "N0KN>KB0NYK <I>:"},
        {"SABM hidden", frameOf(FrameKind::Sabm), false, true, hidden},
        {"SABM", frameOf(FrameKind::Sabm), true, false, "N0KN>KB0NYK <C>:"},
        {"SABME", frameOf(FrameKind::Sabme), true, false, "N0KN>KB0NYK <C>:"},
        {"DISC", frameOf(FrameKind::Disc), true, false, "N0KN>KB0NYK <D>:"},
        {"UA", frameOf(FrameKind::Ua), true, false, "N0KN>KB0NYK <UA>:"},
        {"DM", frameOf(FrameKind::Dm), true, false, "N0KN>KB0NYK <DM>:"},
        {"FRMR", frameOf(FrameKind::Frmr), true, false, "N0KN>KB0NYK <FRMR>:"},
        {"RR without MRESP", rrResponse, true, false, hidden},
        {"RR without MCOM", rrResponse, false, true, hidden},
        {"RR response", rrResponse, true, true, "N0KN>KB0NYK <<rr1>>:"},
        {"REJ command", rejCommand, true, true, "N0KN>KB0NYK <<REJ1>>:"},
        {"RNR of version 1", rnrV1, true, true, "N0KN>KB0NYK <RNR7>:"},
        {"XID", frameOf(FrameKind::Xid), true, true, hidden},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MonitorHeader(c.frame, c.mcom, c.mresp), c.header) << c.name;
}

class MonitorTest : public ::testing::Test {
protected:
    MonitorTest() {
        // Must come before start(), which registers the call: FakeAir answers through this
        // pointer, and while it is null gives no answer.
        air.events = &tnc;
        tnc.start();
        tnc.fromTerminal("ECHO OFF\r", 0);
        terminal.take();
    }
    std::string hear(const HeardFrame& frame) {
        terminal.take();
        tnc.heard(frame);
        return terminal.take();
    }
    std::string type(std::string_view bytes) {
        terminal.take();
        tnc.fromTerminal(bytes, 0);
        return terminal.take();
    }

    FakeAir air;
    RecordingTerminal terminal;
    // Declared after terminal and air because it is built from both, and members are constructed
    // in the order of declaration.
    Interpreter tnc{TestOptions(), terminal, air};
};

TEST_F(MonitorTest, HeardFramesShowAndAreListed) {
    HeardFrame beacon = frameOf(FrameKind::Ui, {{"W0XI", true}, {"N0GRG", false}});
    beacon.to = "BEACON";
    beacon.data = "Hi there\rfrom KC \xf0";
    // A CR inside the data prints as CR LF, and a last line without a CR is ended as well. The
    // data "text\r" below gets one line end, not two.
    EXPECT_EQ(hear(beacon), "N0KN>BEACON,W0XI*,N0GRG:\r\nHi there\r\nfrom KC \xf0\r\n");

    // A link's frames to us show as its reports, not in the monitor; a UI frame to us does.
    HeardFrame toUs = frameOf(FrameKind::I);
    toUs.from = "W1AW";
    toUs.to = "N0CALL";
    toUs.data = "text\r";
    EXPECT_EQ(hear(toUs), "");
    // The same frame with another kind, so the kind alone decides whether it shows.
    toUs.kind = FrameKind::Ui;
    EXPECT_EQ(hear(toUs), "W1AW>N0CALL:\r\ntext\r\n");
    // Our own frames, heard back from the modem, are neither shown nor listed.
    HeardFrame own = frameOf(FrameKind::Ui);
    own.from = "N0CALL";
    EXPECT_EQ(hear(own), "");

    // The path names a digipeater that has not repeated the frame yet, so K1ABC was heard directly
    // and gets no star in the list.
    HeardFrame direct = frameOf(FrameKind::Ui, {{"W0XI", false}});
    direct.from = "K1ABC";
    hear(direct);
    // Newest first. The times are alike because TestOptions() sets a fixed clock, so only the
    // order tells who was heard last. W1AW was heard twice and has one line.
    EXPECT_EQ(type("MH\r"), "K1ABC           01/09/88 08:25:15\r\n"
                            "W1AW            01/09/88 08:25:15\r\n"
                            "N0KN*           01/09/88 08:25:15\r\ncmd:")
        << "a star for the station a digipeater repeated";
    EXPECT_EQ(type("MH L\r"), "K1ABC > KB0NYK 01/09/88 08:25:15\r\nVIA W0XI\r\n"
                              "W1AW > N0CALL 01/09/88 08:25:15\r\n"
                              "N0KN > BEACON 01/09/88 08:25:15\r\nVIA W0XI*,N0GRG\r\ncmd:");

    // While a link is up the monitor is quiet (MCON OFF); MONITOR OFF quiets it too.
    tnc.incoming({"N0CALL", "W1AW"}, {});
    EXPECT_EQ(hear(beacon), "");
    tnc.linkDown({"N0CALL", "W1AW"}, LinkEnd::FarEnd);
    EXPECT_NE(hear(beacon), "");
    // Ctrl-C first, so that the line is read as a command and not as converse text.
    type("\x03MONITOR OFF\r");
    EXPECT_EQ(hear(beacon), "");
}

TEST_F(MonitorTest, TheHeardListsKeepTheNewestFifty) {
    // Turns off the display only: the stations heard from here on must still be listed.
    type("MONITOR OFF\r");
    for (int i = 0; i < 60; ++i) {
        HeardFrame node = frameOf(FrameKind::Ui);
        char call[16], alias[16];
        std::snprintf(call, sizeof call, "N%d", i);
        std::snprintf(alias, sizeof alias, "ALIAS%d", i);
        node.from = call;
        // A UI frame to NODES also enters its sender in the ND list, with the data as the alias.
        node.to = "NODES";
        node.data = alias;
        hear(node);
    }
    const std::string heard = type("MH\r");
    // The closing prompt has no line end, so line ends count entries. Of N0 to N59 the ten oldest,
    // N0 to N9, are gone.
    EXPECT_EQ(std::count(heard.begin(), heard.end(), '\n'), 50);
    EXPECT_TRUE(heard.starts_with("N59 ")) << heard;
    EXPECT_TRUE(heard.ends_with("N10             01/09/88 08:25:15\r\ncmd:")) << heard;
    const std::string nodes = type("ND\r");
    EXPECT_EQ(std::count(nodes.begin(), nodes.end(), '\n'), 50);
    EXPECT_TRUE(nodes.starts_with("ALIAS59 (N59)")) << nodes;
}

TEST(SettingsFile, WhatIsSavedComesBackWhole) {
    Settings settings("N0CALL");
    // Applied from top to bottom, and MAXUSERS has to be raised before USERS can be set to 11.
    for (const auto& [name, value] : std::vector<std::pair<const char*, const char*>>{
             {"MAXUSERS", "12"},
             {"USERS", "11"}, // above the default MAXUSERS: restored after it
             {"CTEXT", "Hello, from the  station \xf0"},
             {"BTEXT", "%"},
             {"STREAMSW", "$7E"},
             {"BEACON", "AFTER 20"},
             {"MYCALL", "W1AW-7"},
             {"MONITOR", "OFF"},
             {"PACLEN", "0"}}) {
        ASSERT_EQ(settings.set(*settings.find(name), value), SetResult::Done) << name;
    }
    const std::string saved = settings.saved();
    // Starts with another call, so that MYCALL too must come from the saved text for the two to
    // match.
    Settings restored("K1ABC");
    EXPECT_TRUE(restored.restore(saved));
    EXPECT_EQ(restored.saved(), saved);
    // The value was given in hexadecimal: $7E is the character "~".
    EXPECT_EQ(restored.value("STREAMSW"), "~");
    EXPECT_EQ(restored.value("CTEXT"), "Hello, from the  station \xf0");

    // USERS follows MAXUSERS down, so that what is saved can be taken back.
    ASSERT_EQ(settings.set(*settings.find("MAXUSERS"), "4"), SetResult::Done);
    EXPECT_EQ(settings.value("USERS"), "4");
    EXPECT_TRUE(Settings("K1ABC").restore(settings.saved()));

    // Lines that do not fit leave their settings as they were, and the rest is taken.
    Settings partly("K1ABC");
    // Three of the four lines fail: a value out of range, an unknown name and a name without a
    // value. restore() returns false yet keeps RING OFF, so false does not mean that nothing
    // changed.
    EXPECT_FALSE(partly.restore("PACLEN 999\nNOSUCH 1\nRING OFF\nMONITOR\n"));
    EXPECT_EQ(partly.value("PACLEN"), "128");
    EXPECT_EQ(partly.value("RING"), "OFF");
    EXPECT_EQ(partly.value("MONITOR"), "ON");
}

} // namespace
} // namespace vektnc::kpc3
