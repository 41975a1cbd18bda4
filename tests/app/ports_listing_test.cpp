// vektnc --ports: the eight ports in a column each, whatever their devices hold.

#include "app/ports_listing.h"
#include "fake_clock.h"
#include "fake_serial.h"

#include <gtest/gtest.h>

namespace vektnc {

namespace {
// Gives each of the eight ports a probe result and compares the whole listing, so a change of
// wording, order or column width shows up.
TEST(PortsListing, EveryPortWithItsDeviceAndState) {
    FakeClock clock;
    FakeSerial serial(clock);
    using State = PortProbe::State;
    const PortProbe probes[] = {
        {"/dev/ttyUSB0", State::There, 0, {}},
        {"/dev/ttyUSB1", State::Busy, 4242, "minicom"},
        {"/dev/ttyS2", State::Absent, 0, {}},
        {"/dev/ttyS3", State::NoPermission, 0, {}},
        {"/tmp/x", State::NotALine, 0, {}},
        {"rfc2217://pi:2000", State::Network, 0, {}},
        {"/dev/ttyS6", State::Busy, 0, {}},
        {"/dev/\x1b]0;x\a", State::Absent, 0, {}}, // a name that would act on the terminal
    };
    for (int i = 0; i < 8; ++i) serial.probes[static_cast<std::size_t>(i)] = probes[i];
    EXPECT_EQ(ListPorts(serial, "/home/op/.config/vektnc/ports", false),
              "Ports file: /home/op/.config/vektnc/ports (not there); VEKTNC_COM1 ... "
              "VEKTNC_COM8 go before it.\n"
              "COM1  /dev/ttyUSB0       there\n"
              "COM2  /dev/ttyUSB1       busy (4242 minicom)\n"
              "COM3  /dev/ttyS2         absent\n"
              "COM4  /dev/ttyS3         no permission\n"
              "COM5  /tmp/x             not a serial line\n"
              "COM6  rfc2217://pi:2000  at another site\n"
              "COM7  /dev/ttyS6         busy\n"
              "COM8  /dev/\\x1B]0;x\\x07  absent\n");
    // An empty path means that there is no place for a ports file, which is reported differently
    // from a file that is not there.
    EXPECT_TRUE(ListPorts(serial, "", false)
                    .starts_with("Ports file: none (neither XDG_CONFIG_HOME nor HOME is set)"));
}
} // namespace

} // namespace vektnc
