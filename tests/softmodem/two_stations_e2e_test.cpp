// SPDX-License-Identifier: GPL-2.0-or-later
// Two terminals, each the station of its own software modem, over real audio: A pages B from the
// mini menu and B answers; B in remote mode answers A's slash command; disconnected, A announces
// B's beacon by its marker byte.

#include "air_station.h"

namespace vektnc {
namespace {

class TwoStations : public AirTest {
protected:
    [[nodiscard]] static ::testing::AssertionResult menuItem(Station& station,
                                                             const std::string& item) {
        station.keys({"M-i"});
        if (!station.waitForText("Mini Menu Commands"))
            return ::testing::AssertionFailure() << "no mini menu:\n" << station.screen();
        station.keys({item});
        return ::testing::AssertionSuccess();
    }
};

TEST_F(TwoStations, PageRemoteModeAndTheBeaconsMarkerAcrossTheAir) {
    modems = std::make_unique<SoftModems>();
    ASSERT_EQ(modems->start(), "");
    Station a("air-two-a", AirBoundMs), b("air-two-b", AirBoundMs);
    a.writeStandardFiles('N', "N0AAA");
    b.writeStandardFiles('N', "N0BBB");
    // B beacons every minute, its text ending in the marker byte.
    std::string commands = b.readFile("Autocmd.Tnc");
    commands.replace(commands.find("BEGIN 2"), 7, "BTEXT VEKTNC here\xf0");
    commands.replace(commands.find("BEGIN 3"), 7, "BEACON EVERY 1");
    b.writeFile("Autocmd.Tnc", commands);
    for (Station* station : {&a, &b}) station->writeFile("STATION.DAT", "");
    ASSERT_TRUE(startTerminal(b, modems->agwPort(SoftModems::B)));
    ASSERT_TRUE(startTerminal(a, modems->agwPort(SoftModems::A)));
    // The TNC takes the terminal's call as MYCALL when the begin commands set none.
    type(a, "MYCALL N0AAA");
    type(b, "MYCALL N0BBB");
    type(a, "C N0BBB");
    ASSERT_TRUE(a.waitForText("*** CONNECTED to N0BBB")) << a.screen();
    ASSERT_TRUE(b.waitForText("*** CONNECTED to N0AAA")) << b.screen();

    // The attention byte from A's menu; B answers with Enter.
    ASSERT_TRUE(menuItem(a, "5"));
    ASSERT_TRUE(b.waitForText("Connected Station Is Trying To Get Your Attention")) << b.screen();
    b.keys({"Enter"});
    ASSERT_TRUE(a.waitForText("VEKTNC => N0BBB has responded!  Stand-By...")) << a.screen();

    // B unattended: A's command is answered across the air.
    b.keys({"F10"});
    ASSERT_TRUE(b.waitForText(" Already Connected!")) << b.screen();
    type(a, "/VER");
    ASSERT_TRUE(a.waitForText("N0BBB Station Using The KORVAN TNC Packet Terminal v7.2a"))
        << a.screen();
    b.keys({"Escape"});

    ASSERT_TRUE(menuItem(a, "3"));
    ASSERT_TRUE(a.waitForText("*** DISCONNECTED")) << a.screen();
    ASSERT_TRUE(menuItem(a, "6"));
    ASSERT_TRUE(a.waitForText("N0BBB>BEACON")) << a.screen();
    EXPECT_TRUE(a.waitForText("Station Found Using KORVAN Terminal!")) << a.screen();
}

} // namespace
} // namespace vektnc
