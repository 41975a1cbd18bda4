// SPDX-License-Identifier: GPL-2.0-or-later
// Two terminals on one shared channel, each on its own simulated TNC: A pages B from the mini
// menu and B answers; B in remote mode answers A's slash commands; A announces B's beacon by its
// marker byte. Each part starts its own pair, so that the parts run side by side. A page nobody
// answers takes 20 s; the signalling and remote-mode tests cover it on virtual time.

#include "end_to_end.h"

#include <gtest/gtest.h>

namespace vektnc {

namespace {
class Paging : public ::testing::Test {
protected:
    void SetUp() override {
        if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
    }
    // The station's settings under its callsign, a station file that names no one, and its
    // simulator on the shared channel; then the terminal started. With `beacon`, the second
    // begin command sets a beacon text that ends in the marker byte.
    static void start(Station& station, const std::string& callsign, const std::string& channel,
                      bool beacon = false) {
        station.writeStandardFiles('N', callsign);
        if (beacon) {
            std::string commands = station.readFile("Autocmd.Tnc");
            commands.replace(commands.find("BEGIN 2"), 7, "BTEXT VEKTNC here\xf0");
            station.writeFile("Autocmd.Tnc", commands);
        }
        station.writeFile("STATION.DAT", "");
        station.startTnc("", {"--channel", channel, "--call", callsign});
        station.startTerminal("/nocq");
    }
    // A (N0AAA) and B (N0BBB, its beacon text set) started side by side on one channel, both
    // past the build-age notice, and A connected to B.
    [[nodiscard]] ::testing::AssertionResult connectPair() {
        const std::string channel = a.dir() + "/air";
        start(a, "N0AAA", channel);
        start(b, "N0BBB", channel, true);
        if (auto ready = PassedToReady(a); !ready) return ready;
        if (auto ready = PassedToReady(b); !ready) return ready;
        typeLine(a, "C N0BBB");
        if (!a.waitForText("*** CONNECTED to N0BBB"))
            return ::testing::AssertionFailure() << "A not connected:\n" << a.screen();
        if (!b.waitForText("*** CONNECTED to N0AAA"))
            return ::testing::AssertionFailure() << "B not connected:\n" << b.screen();
        return ::testing::AssertionSuccess();
    }
    [[nodiscard]] static ::testing::AssertionResult menuItem(Station& station,
                                                             const std::string& item) {
        station.keys({"M-i"});
        if (!station.waitForText("Mini Menu Commands"))
            return ::testing::AssertionFailure() << "no mini menu:\n" << station.screen();
        station.keys({item});
        return ::testing::AssertionSuccess();
    }
    static void typeLine(Station& station, const std::string& line) {
        station.keys({"-l", line});
        station.keys({"Enter"});
    }

    Station a{"page_a"};
    Station b{"page_b"};
};
} // namespace

TEST_F(Paging, APageFromTheMiniMenuIsAnsweredWithEnter) {
    ASSERT_TRUE(connectPair());
    // The attention byte from A's menu; B answers with Enter.
    ASSERT_TRUE(menuItem(a, "5"));
    EXPECT_TRUE(a.waitForText("Sending Attention Signal To Other VEKTNC Station")) << a.screen();
    ASSERT_TRUE(b.waitForText("Connected Station Is Trying To Get Your Attention")) << b.screen();
    EXPECT_TRUE(b.waitForText("Hit <ENTER> To Respond And Turn Off Page"));
    EXPECT_TRUE(a.waitForText("VEKTNC => Paging")) << a.screen();
    b.keys({"Enter"});
    ASSERT_TRUE(a.waitForText("VEKTNC => N0BBB has responded!  Stand-By...")) << a.screen();
    EXPECT_TRUE(WaitUntil([&] { return b.screen().find("Trying To Get") == std::string::npos; }));
    EXPECT_TRUE(a.received().find("\xfd\r\n\r") != std::string::npos);
}

// B unattended: A's commands are answered; Esc ends remote mode with a CR.
TEST_F(Paging, RemoteModeAnswersTheSlashCommandsAndEscEndsIt) {
    ASSERT_TRUE(connectPair());
    b.keys({"F10"});
    ASSERT_TRUE(b.waitForText(" Already Connected!")) << b.screen();
    typeLine(a, "/HELP");
    EXPECT_TRUE(a.waitForText("   /PAGE                Page the system operator.")) << a.screen();
    typeLine(a, "/INFO");
    EXPECT_TRUE(a.waitForText("This station is using the KORVAN TNC Packet Terminal"))
        << a.screen();
    typeLine(a, "/VER");
    ASSERT_TRUE(a.waitForText("N0BBB Station Using The KORVAN TNC Packet Terminal v7.2a"))
        << a.screen();
    ASSERT_TRUE(WaitUntil([&] { return b.received().ends_with("Compiled on 01/08/97\r\r"); }))
        << b.received();
    const std::size_t before = b.received().size();
    b.keys({"Escape"});
    ASSERT_TRUE(WaitUntil([&] { return b.received().size() > before; }));
    EXPECT_EQ(b.received().substr(before), "\r") << "Esc sends a CR";
}

// Disconnected and monitoring again, A hears B's beacon and its marker byte.
TEST_F(Paging, ADisconnectedTerminalAnnouncesTheBeaconsMarker) {
    ASSERT_TRUE(connectPair());
    ASSERT_TRUE(menuItem(a, "3"));
    ASSERT_TRUE(a.waitForText("*** DISCONNECTED")) << a.screen();
    ASSERT_TRUE(menuItem(a, "6"));
    b.tncEvent("beacon");
    ASSERT_TRUE(a.waitForText("N0BBB>BEACON")) << a.screen();
    EXPECT_TRUE(a.waitForText("Station Found Using KORVAN Terminal!")) << a.screen();
}

} // namespace vektnc
