// SPDX-License-Identifier: GPL-2.0-or-later
// vektnc --ports: the eight ports in a column each, whatever their devices hold.

#include "app/ports_listing.h"
#include "fake_clock.h"
#include "fake_serial.h"
#include "platform/com_ports/port_probe.h"
#include "platform/local_line/linux_serial_device.h"

#include <gtest/gtest.h>

namespace vektnc {

namespace {
// Hands ListPorts eight prepared probes, one for each COM port, and compares the listing it
// returns as text. The first test sets the probes by hand to go through the states; the second has
// ProbeDevice build them from device names, so it also covers how those names are read.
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
    // The device column is as wide as the longest name as printed. COM8's name has 11 characters
    // but prints as 17 once its two control bytes are escaped, level with COM6's, so two blanks
    // follow both. A busy port with process number 0 and no name shows "busy" alone.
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
    // With an empty path the first line gives the reason there is no ports file instead of a name.
    EXPECT_TRUE(ListPorts(serial, "", false)
                    .starts_with("Ports file: none (neither XDG_CONFIG_HOME nor HOME is set)"));
}
TEST(PortsListing, SoftwareTncsAreToldByWhatTheirNamesStandFor) {
    FakeClock clock;
    FakeSerial serial(clock);
    const char* devices[] = {"agw://localhost",      "AGW://[::1]:8010",
                             "kiss://10.0.0.2:8001", "kiss://10.0.0.2:8001/7",
                             "kiss:/dev/ttyACM0",    "Kiss:/dev/ttyS1@1200",
                             "tcp://pi:4001",        "RFC2217://[::1]:2000"};
    // The names leave parts out on purpose: the listing fills in port 8000 for agw, port 0 for a
    // KISS address and 9600 baud for a KISS line.
    for (std::size_t i = 0; i < 8; ++i) serial.probes[i] = ProbeDevice(devices[i], DevicePlaces{});
    // Whether a software TNC answers is asked there (agw_probe_test); told as it came.
    serial.probes[0]->answer = "answers";
    serial.probes[1]->answer = "nothing answers: connection refused";
    const std::string listing = ListPorts(serial, "/p", true);
    EXPECT_EQ(listing.substr(listing.find('\n') + 1),
              "COM1  agw://localhost         software TNC at localhost:8000 (answers)\n"
              "COM2  AGW://[::1]:8010        software TNC at [::1]:8010 (nothing answers: "
              "connection refused)\n"
              "COM3  kiss://10.0.0.2:8001    KISS TNC at 10.0.0.2:8001 port 0\n"
              "COM4  kiss://10.0.0.2:8001/7  KISS TNC at 10.0.0.2:8001 port 7\n"
              "COM5  kiss:/dev/ttyACM0       KISS TNC on /dev/ttyACM0 at 9600 baud\n"
              "COM6  Kiss:/dev/ttyS1@1200    KISS TNC on /dev/ttyS1 at 1200 baud\n"
              "COM7  tcp://pi:4001           at another site\n"
              "COM8  RFC2217://[::1]:2000    at another site\n");
}
} // namespace

} // namespace vektnc
