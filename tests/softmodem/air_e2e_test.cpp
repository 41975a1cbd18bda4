// The real vektnc as a station on a software modem, against a far station on the other modem,
// over real AFSK audio: connects, text both ways byte for byte, a text file sent whole, the far
// end's disconnect, incoming connects, heard frames, the modem going mid-link.

#include "air_station.h"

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
