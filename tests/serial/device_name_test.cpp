// SPDX-License-Identifier: GPL-2.0-or-later
// Device names: every kind with what it names, its scheme in any case, and each fault told with
// the text that has it.

#include "platform/line/device_name.h"

#include <gtest/gtest.h>

namespace vektnc {

namespace {
// Each row is parsed and every field compared, including those its kind does not use, which must
// stay empty or 0. Schemes are matched in any case, while paths and hosts come back as written.
TEST(DeviceName, EveryKindWithWhatItNames) {
    struct Case {
        const char* text;
        DeviceKind kind;
        // Set for the two kinds that open a local device, Local and KissSerial, and empty for
        // those reached over the network.
        const char* path;
        // An IPv6 address loses its brackets here. Empty for the kinds with a path, which the last
        // check of the loop relies on.
        const char* host;
        // The agw scheme may leave the port out and then gets 8000; for the kinds with a path it
        // is 0.
        int port;
        const char* site;
        int kissPort;
        // Only KissSerial carries a speed, 9600 when none is written; the other kinds leave it at
        // 0.
        int baud;
        const char* description;
    };
    using K = DeviceKind;
    // An @ has a meaning only after kiss:, and there the last one splits off the speed:
    // /dev/a@b@1200 is the path /dev/a@b at 1200 baud. In a plain path it is part of the name, as
    // in usb-FTDI@x.
    const Case cases[] = {
        {"/dev/ttyUSB0", K::Local, "/dev/ttyUSB0", "", 0, "", 0, 0, ""},
        {"/dev/serial/by-id/usb-FTDI@x", K::Local, "/dev/serial/by-id/usb-FTDI@x", "", 0, "", 0, 0,
         ""},
        {"rfc2217://pi.local:2000", K::Rfc2217, "", "pi.local", 2000, "pi.local:2000", 0, 0,
         "at another site"},
        {"RFC2217://shack-pi:7000", K::Rfc2217, "", "shack-pi", 7000, "shack-pi:7000", 0, 0,
         "at another site"},
        {"tcp://192.168.1.20:3001", K::RawTcp, "", "192.168.1.20", 3001, "192.168.1.20:3001", 0, 0,
         "at another site"},
        {"Tcp://[fe80::1:2]:1", K::RawTcp, "", "fe80::1:2", 1, "[fe80::1:2]:1", 0, 0,
         "at another site"},
        {"rfc2217://[::1]:65535", K::Rfc2217, "", "::1", 65535, "[::1]:65535", 0, 0,
         "at another site"},
        {"agw://localhost", K::Agw, "", "localhost", 8000, "localhost:8000", 0, 0,
         "software TNC at localhost:8000"},
        {"AGW://[::1]:8010", K::Agw, "", "::1", 8010, "[::1]:8010", 0, 0,
         "software TNC at [::1]:8010"},
        {"kiss://127.0.0.1:8001", K::KissTcp, "", "127.0.0.1", 8001, "127.0.0.1:8001", 0, 0,
         "KISS TNC at 127.0.0.1:8001 port 0"},
        {"KISS://direwolf:8001/15", K::KissTcp, "", "direwolf", 8001, "direwolf:8001", 15, 0,
         "KISS TNC at direwolf:8001 port 15"},
        {"kiss:/dev/ttyACM0", K::KissSerial, "/dev/ttyACM0", "", 0, "", 0, 9600,
         "KISS TNC on /dev/ttyACM0 at 9600 baud"},
        {"Kiss:/dev/ttyUSB1@115200", K::KissSerial, "/dev/ttyUSB1", "", 0, "", 0, 115200,
         "KISS TNC on /dev/ttyUSB1 at 115200 baud"},
        {"kiss:/dev/a@b@1200", K::KissSerial, "/dev/a@b", "", 0, "", 0, 1200,
         "KISS TNC on /dev/a@b at 1200 baud"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const ParsedDeviceName parsed = ParseDeviceName(c.text);
        // Has to be an ASSERT, as the name is dereferenced below; the parser's own fault is
        // printed when a row fails.
        ASSERT_TRUE(parsed.name) << parsed.fault;
        EXPECT_EQ(parsed.fault, "");
        const DeviceName& name = *parsed.name;
        EXPECT_EQ(name.kind, c.kind);
        EXPECT_EQ(name.path, c.path);
        EXPECT_EQ(name.address.host, c.host);
        EXPECT_EQ(name.address.port, c.port);
        EXPECT_EQ(name.address.site, c.site);
        EXPECT_EQ(name.kissPort, c.kissPort);
        EXPECT_EQ(name.baud, c.baud);
        EXPECT_EQ(DescribeDevice(name), c.description);
        // Every kind with a host counts as being at another site, even when that host is
        // localhost, so the expected value comes from the host column.
        EXPECT_EQ(IsAtAnotherSite(name.kind), c.host[0] != '\0');
    }
}

TEST(DeviceName, FaultsNameTheTextAndWhatIsWrong) {
    const std::pair<const char*, std::string> cases[] = {
        {"", "no device"},
        {"ttyUSB0", "'ttyUSB0' is not a device: a path from /, rfc2217://HOST:PORT, "
                    "tcp://HOST:PORT, agw://HOST[:PORT], kiss://HOST:PORT[/N] or "
                    "kiss:DEVICE[@BAUD]"},
        {"telnet://pi:2000", "'telnet://pi:2000' is not a device: a path from /, "
                             "rfc2217://HOST:PORT, tcp://HOST:PORT, agw://HOST[:PORT], "
                             "kiss://HOST:PORT[/N] or kiss:DEVICE[@BAUD]"},
        {"tcp:/pi:2000", "'tcp:/pi:2000' is not a device: a path from /, rfc2217://HOST:PORT, "
                         "tcp://HOST:PORT, agw://HOST[:PORT], kiss://HOST:PORT[/N] or "
                         "kiss:DEVICE[@BAUD]"},
        {"rfc2217://pi", "'rfc2217://pi': no port; the form is rfc2217://HOST:PORT"},
        {"RFC2217://pi", "'RFC2217://pi': no port; the form is rfc2217://HOST:PORT"},
        {"rfc2217://", "'rfc2217://': no host; the form is rfc2217://HOST:PORT"},
        {"rfc2217://:2000", "'rfc2217://:2000': no host; the form is rfc2217://HOST:PORT"},
        {"rfc2217://[::1:20",
         "'rfc2217://[::1:20': the IPv6 address has no closing ']'; the form is "
         "rfc2217://HOST:PORT"},
        {"tcp://[::1]", "'tcp://[::1]': no port; the form is tcp://HOST:PORT"},
        {"tcp://[pi]:2000",
         "'tcp://[pi]:2000': 'pi' is not an IPv6 address; the form is tcp://HOST:PORT"},
        {"tcp://[::1]2000",
         "'tcp://[::1]2000': ':PORT' expected after the host; the form is tcp://HOST:PORT"},
        {"tcp://::1:2000", "'tcp://::1:2000': an IPv6 address is written in brackets, [ADDRESS]; "
                           "the form is tcp://HOST:PORT"},
        {"tcp://fe80::1:2000", "'tcp://fe80::1:2000': an IPv6 address is written in brackets, "
                               "[ADDRESS]; the form is tcp://HOST:PORT"},
        {"tcp://pi:", "'tcp://pi:': the port must be a number from 1 to 65535; the form is "
                      "tcp://HOST:PORT"},
        {"tcp://pi:0", "'tcp://pi:0': the port must be a number from 1 to 65535; the form is "
                       "tcp://HOST:PORT"},
        {"tcp://pi:65536", "'tcp://pi:65536': the port must be a number from 1 to 65535; the "
                           "form is tcp://HOST:PORT"},
        {"tcp://pi:20x0", "'tcp://pi:20x0': the port must be a number from 1 to 65535; the form "
                          "is tcp://HOST:PORT"},
        {"tcp://pi:2000/", "'tcp://pi:2000/': the port must be a number from 1 to 65535; the "
                           "form is tcp://HOST:PORT"},
        {"tcp://user@pi:2000", "'tcp://user@pi:2000': 'user@pi' is not a host name or address; "
                               "the form is tcp://HOST:PORT"},
        {"agw://pi:", "'agw://pi:': the port must be a number from 1 to 65535; the form is "
                      "agw://HOST[:PORT]"},
        {"agw://", "'agw://': no host; the form is agw://HOST[:PORT]"},
        {"kiss://pi", "'kiss://pi': no port; the form is kiss://HOST:PORT[/N]"},
        {"kiss://pi:8001/16", "'kiss://pi:8001/16': the KISS port must be a number from 0 to 15; "
                              "the form is kiss://HOST:PORT[/N]"},
        {"kiss://pi:8001/", "'kiss://pi:8001/': the KISS port must be a number from 0 to 15; the "
                            "form is kiss://HOST:PORT[/N]"},
        {"kiss:ttyUSB0", "'kiss:ttyUSB0': the device must be a path from /; the form is "
                         "kiss:DEVICE[@BAUD]"},
        {"kiss:", "'kiss:': the device must be a path from /; the form is kiss:DEVICE[@BAUD]"},
        {"kiss:/dev/ttyUSB0@9601",
         "'kiss:/dev/ttyUSB0@9601': the speed must be 1200, 2400, 4800, 9600, 19200, 38400, "
         "57600 or 115200 baud; the form is kiss:DEVICE[@BAUD]"},
        {"kiss:/dev/ttyUSB0@",
         "'kiss:/dev/ttyUSB0@': the speed must be 1200, 2400, 4800, 9600, 19200, 38400, 57600 or "
         "115200 baud; the form is kiss:DEVICE[@BAUD]"},
    };
    for (const auto& [text, fault] : cases) {
        SCOPED_TRACE(text);
        const ParsedDeviceName parsed = ParseDeviceName(text);
        // Name and fault exclude each other: a refused text yields no partly filled name.
        EXPECT_FALSE(parsed.name);
        EXPECT_EQ(parsed.fault, fault);
    }
}

// The limit keeps a message readable whatever the input; here the host alone is 102400 characters
// long.
TEST(DeviceName, ALongTextIsCutInItsFault) {
    const std::string host(100 * 1024, 'h');
    const std::string fault = ParseDeviceName("tcp://" + host).fault;
    EXPECT_EQ(fault, "'tcp://" + host.substr(0, 74) + "'...: no port; the form is tcp://HOST:PORT");
    // Exactly 80 characters still pass whole; the 81st is the first to be dropped and to bring the
    // dots.
    EXPECT_EQ(QuotedText(std::string(80, 'x')), "'" + std::string(80, 'x') + "'") << "uncut";
    EXPECT_EQ(QuotedText(std::string(81, 'x')), "'" + std::string(80, 'x') + "'...");
}
} // namespace

} // namespace vektnc
