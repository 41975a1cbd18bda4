// SPDX-License-Identifier: GPL-2.0-or-later
// The real vektnc as a station on a software modem, against a far station on the other modem,
// over real AFSK audio: connects, text both ways byte for byte, a text file sent whole, the far
// end's disconnect, incoming connects, heard frames, the modem going mid-link.

#include "air_station.h"

#include <cstdio>

namespace vektnc {
namespace {

TEST_F(AirTest, ConnectTextBothWaysAndTheFarEndsDisconnect) {
    ASSERT_TRUE(startAir("air-connect"));
    type(*station, "C N0KN-1");
    ASSERT_TRUE(station->waitForText("*** CONNECTED to N0KN-1")) << station->screen();
    ASSERT_TRUE(station->waitForText("Welcome to N0KN-1")) << station->screen();
    EXPECT_TRUE(far->waitForEvent("C N0CALL>N0KN-1")) << far->events();

    type(*station, "Hello over the air 1200");
    ASSERT_TRUE(station->waitForText("N0KN-1 heard: Hello over the air 1200")) << station->screen();
    far->command("send Straight from the far end\\r");
    ASSERT_TRUE(station->waitForText("Straight from the far end")) << station->screen();
    // Byte for byte: the one line and nothing else.
    EXPECT_EQ(far->received(), "Hello over the air 1200\r");

    type(*station, "BYE");
    ASSERT_TRUE(station->waitForText("73!")) << station->screen();
    ASSERT_TRUE(station->waitForText("*** DISCONNECTED")) << station->screen();
}

} // namespace
} // namespace vektnc

namespace vektnc {
namespace {

// Lines of a text file of about 4 KB, each its number and a run of letters and digits.
std::string fourKilobytes() {
    std::string text;
    for (int line = 1; text.size() < 4096; ++line) {
        char head[24];
        std::snprintf(head, sizeof head, "Line %02d ", line);
        text += head;
        for (int i = 0; i < 55; ++i)
            text.push_back("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"[(line + i) % 36]);
        text += "\r\n";
    }
    return text;
}

TEST_F(AirTest, ATextFileSentWithAltSArrivesWhole) {
    ASSERT_TRUE(startAir("air-file", {}, false));
    const std::string file = fourKilobytes();
    station->writeFile("long.txt", file);
    type(*station, "C N0KN-1");
    ASSERT_TRUE(station->waitForText("*** CONNECTED to N0KN-1")) << station->screen();

    station->keys({"M-s"});
    ASSERT_TRUE(station->waitForText("Please select a textfile to send.")) << station->screen();
    station->keys({"-l", "long"});
    station->keys({"Enter"});
    ASSERT_TRUE(station->waitForText("Display to Screen? [Y/N]")) << station->screen();
    station->keys({"n"});

    // Every line in order, each ended as the terminal sends it, nothing between them.
    std::string expected;
    for (std::size_t at = 0; at < file.size();) {
        const std::size_t end = file.find("\r\n", at);
        expected += file.substr(at, end - at) + "\r";
        at = end + 2;
    }
    const bool whole = far->waitForReceived(expected.substr(expected.size() - 70));
    EXPECT_TRUE(whole) << far->received().size() << " of " << expected.size() << " bytes";
    EXPECT_EQ(far->received().substr(0, expected.size()), expected);
}

} // namespace
} // namespace vektnc

namespace vektnc {
namespace {

TEST_F(AirTest, AFarStationHeardCallingAndEnding) {
    ASSERT_TRUE(startAir("air-incoming"));
    // Its beacon in the monitor, the marker byte of a station that runs the terminal kept.
    far->command("beacon BEACON Hi from Kansas City \\xF0");
    ASSERT_TRUE(station->waitForText("N0KN-1>BEACON")) << station->screen();
    ASSERT_TRUE(station->waitForText("Hi from Kansas City")) << station->screen();
    type(*station, "MH");
    // Its line in the heard list: the call in 16 columns, then the date.
    ASSERT_TRUE(station->waitForText("N0KN-1          ")) << station->screen();

    far->command("connect N0CALL");
    ASSERT_TRUE(station->waitForText("*** CONNECTED to N0KN-1")) << station->screen();
    type(*station, "Good evening");
    ASSERT_TRUE(far->waitForReceived("Good evening\r")) << far->received();
    far->command("disconnect");
    ASSERT_TRUE(WaitUntil(
        [&] {
            const std::string screen = station->screen();
            return screen.find("*** DISCONNECTED", screen.find("Good evening")) !=
                   std::string::npos;
        },
        AirBoundMs))
        << station->screen();
}

TEST_F(AirTest, TheModemGoneMidLinkAndBack) {
    ASSERT_TRUE(startAir("air-modem"));
    type(*station, "C N0KN-1");
    ASSERT_TRUE(station->waitForText("Welcome to N0KN-1")) << station->screen();

    const std::string name = "agw://127.0.0.1:" + std::to_string(modems->agwPort(SoftModems::A));
    modems->stopModem(SoftModems::A);
    ASSERT_TRUE(station->waitForText("*** Serial device " + name + " lost")) << station->screen();
    // The TNC itself goes on: a command typed meanwhile is answered.
    station->keys({"C-c"});
    type(*station, "MYCALL");
    ASSERT_TRUE(station->waitForText("MYCALL    N0CALL")) << station->screen();

    ASSERT_TRUE(modems->startModem(SoftModems::A)) << modems->modemLog(SoftModems::A);
    ASSERT_TRUE(station->waitForText("*** Serial device " + name + " back")) << station->screen();
    // The link that dropped is reported when the modem is back.
    const auto afterLost = [&](const std::string& text) {
        const std::string screen = station->screen();
        return screen.find(text, screen.find(" lost")) != std::string::npos;
    };
    ASSERT_TRUE(WaitUntil([&] { return afterLost("*** DISCONNECTED"); }, AirBoundMs))
        << station->screen();
    // And the air carries again: the far station is reached anew.
    type(*station, "C N0KN-1");
    ASSERT_TRUE(WaitUntil([&] { return afterLost("*** CONNECTED to N0KN-1"); }, AirBoundMs))
        << station->screen();
    type(*station, "Are you there");
    ASSERT_TRUE(WaitUntil([&] { return afterLost("N0KN-1 heard: Are you there"); }, AirBoundMs))
        << station->screen();
}

} // namespace
} // namespace vektnc

namespace vektnc {
namespace {

TEST_F(AirTest, AConnectNobodyAnswersFailsWithinTheModemsRetries) {
    ModemSettings quick;
    quick.frack = 2;
    quick.retry = 3;
    ASSERT_TRUE(startAir("air-nobody", quick));
    type(*station, "C W1AW");
    ASSERT_TRUE(station->waitForText("*** retry count exceeded")) << station->screen();
    ASSERT_TRUE(WaitUntil(
        [&] {
            const std::string screen = station->screen();
            return screen.find("*** DISCONNECTED", screen.find("retry count exceeded")) !=
                   std::string::npos;
        },
        AirBoundMs))
        << station->screen();
}

} // namespace
} // namespace vektnc
