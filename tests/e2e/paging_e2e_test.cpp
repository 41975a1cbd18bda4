// Two terminals on one shared channel, each on its own simulated TNC: A pages B from the mini
// menu, B answers; B in remote mode answers A's slash commands and lets a page time out; A
// announces B's beacon by its marker byte.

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
    // simulator on the shared channel; then past the build-age notice to the primed terminal.
    // With `beacon`, the second begin command sets a beacon text that ends in the marker byte.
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
        ASSERT_TRUE(PassedToPrimed(station));
        ASSERT_TRUE(TitleBoxGone(station));
    }
    static void menuItem(Station& station, const std::string& item) {
        station.keys({"M-i"});
        ASSERT_TRUE(station.waitForText("Mini Menu Commands")) << station.screen();
        station.keys({item});
    }
    static void typeLine(Station& station, const std::string& line) {
        station.keys({"-l", line});
        station.keys({"Enter"});
    }
};
} // namespace

TEST_F(Paging, TwoTerminalsPageEachOtherAndOneAnswersInRemoteMode) {
    Station a("page_a");
    Station b("page_b");
    const std::string channel = a.dir() + "/air";
    start(a, "N0AAA", channel);
    start(b, "N0BBB", channel, true);

    typeLine(a, "C N0BBB");
    ASSERT_TRUE(a.waitForText("*** CONNECTED to N0BBB", 10000)) << a.screen();
    ASSERT_TRUE(b.waitForText("*** CONNECTED to N0AAA")) << b.screen();

    // The attention byte from A's menu; B answers with Enter.
    menuItem(a, "5");
    EXPECT_TRUE(a.waitForText("Sending Attention Signal To Other VEKTNC Station")) << a.screen();
    ASSERT_TRUE(b.waitForText("Connected Station Is Trying To Get Your Attention")) << b.screen();
    EXPECT_TRUE(b.waitForText("Hit <ENTER> To Respond And Turn Off Page"));
    EXPECT_TRUE(a.waitForText("VEKTNC => Paging")) << a.screen();
    b.keys({"Enter"});
    ASSERT_TRUE(a.waitForText("VEKTNC => N0BBB has responded!  Stand-By...", 8000)) << a.screen();
    EXPECT_TRUE(WaitUntil([&] { return b.screen().find("Trying To Get") == std::string::npos; }));
    EXPECT_TRUE(a.received().find("\xfd\r\n\r") != std::string::npos);

    // B unattended: A's commands are answered, and a page nobody answers times out.
    b.keys({"F10"});
    ASSERT_TRUE(b.waitForText(" Already Connected!")) << b.screen();
    typeLine(a, "/HELP");
    EXPECT_TRUE(a.waitForText("   /PAGE                Page the system operator.")) << a.screen();
    typeLine(a, "/INFO");
    EXPECT_TRUE(a.waitForText("This station is using the KORVAN TNC Packet Terminal"))
        << a.screen();
    typeLine(a, "/VER");
    EXPECT_TRUE(a.waitForText("N0BBB Station Using The KORVAN TNC Packet Terminal v7.2a"))
        << a.screen();
    typeLine(a, "/PAGE");
    ASSERT_TRUE(b.waitForText("Connected Station Is Trying To Get Your Attention")) << b.screen();
    EXPECT_TRUE(a.waitForText("VEKTNC => Sorry, N0BBB did not answer your page.", 25000))
        << a.screen();
    b.keys({"Escape"});
    ASSERT_TRUE(WaitUntil([&] { return b.received().ends_with("page.\r\n\r"); }))
        << "Esc sends a CR";

    // Disconnected and monitoring again, A hears B's beacon and its marker byte.
    menuItem(a, "3");
    ASSERT_TRUE(a.waitForText("*** DISCONNECTED")) << a.screen();
    menuItem(a, "6");
    b.tncEvent("beacon");
    ASSERT_TRUE(a.waitForText("N0BBB>BEACON")) << a.screen();
    EXPECT_TRUE(a.waitForText("Station Found Using KORVAN Terminal!", 15000)) << a.screen();
}

} // namespace vektnc
