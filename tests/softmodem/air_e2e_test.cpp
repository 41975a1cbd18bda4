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
    ASSERT_TRUE(station->waitForText("*** CONNECTED to N0KN-1", 30000)) << station->screen();
    ASSERT_TRUE(station->waitForText("Welcome to N0KN-1", 30000)) << station->screen();
    EXPECT_TRUE(far->waitForEvent("C N0CALL>N0KN-1")) << far->events();

    type(*station, "Hello over the air 1200");
    ASSERT_TRUE(station->waitForText("N0KN-1 heard: Hello over the air 1200", 30000))
        << station->screen();
    far->command("send Straight from the far end\\r");
    ASSERT_TRUE(station->waitForText("Straight from the far end", 30000)) << station->screen();
    // Byte for byte: the one line and nothing else.
    EXPECT_EQ(far->received(), "Hello over the air 1200\r");

    type(*station, "BYE");
    ASSERT_TRUE(station->waitForText("73!", 30000)) << station->screen();
    ASSERT_TRUE(station->waitForText("*** DISCONNECTED", 30000)) << station->screen();
}

} // namespace
} // namespace vektnc

namespace vektnc {
namespace {

// Lines of a text file of about 4 KB, each its number and a run of letters and digits.
std::string FourKilobytes() {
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
    const std::string file = FourKilobytes();
    station->writeFile("long.txt", file);
    type(*station, "C N0KN-1");
    ASSERT_TRUE(station->waitForText("*** CONNECTED to N0KN-1", 30000)) << station->screen();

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
    const bool whole = far->waitForReceived(expected.substr(expected.size() - 70), 120000);
    EXPECT_TRUE(whole) << far->received().size() << " of " << expected.size() << " bytes";
    EXPECT_EQ(far->received().substr(0, expected.size()), expected);
}

} // namespace
} // namespace vektnc
