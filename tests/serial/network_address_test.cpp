// The device names of a TNC at another site.

#include "platform/line/network_address.h"

#include <gtest/gtest.h>

namespace vektnc {

// The rows take both ends of the port range, 1 and 65535, and schemes in upper case, which must
// give the same protocol as lower case.
TEST(NetworkAddress, NamesHostsAndPortsOfBothKinds) {
    struct Case {
        const char* name;
        NetworkProtocol protocol;
        const char* host;
        int port;
        const char* site;
    } cases[] = {
        {"rfc2217://pi.local:2000", NetworkProtocol::Rfc2217, "pi.local", 2000, "pi.local:2000"},
        {"tcp://192.168.1.20:3001", NetworkProtocol::RawTcp, "192.168.1.20", 3001,
         "192.168.1.20:3001"},
        {"rfc2217://[::1]:65535", NetworkProtocol::Rfc2217, "::1", 65535, "[::1]:65535"},
        {"TCP://[fe80::1:2]:1", NetworkProtocol::RawTcp, "fe80::1:2", 1, "[fe80::1:2]:1"},
        {"RFC2217://shack-pi:7000", NetworkProtocol::Rfc2217, "shack-pi", 7000, "shack-pi:7000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(IsNetworkDeviceName(c.name));
        const auto address = ParseNetworkAddress(c.name);
        // Ends the test at a row that does not parse, since the checks below dereference the
        // result.
        ASSERT_TRUE(address);
        EXPECT_EQ(address->protocol, c.protocol);
        EXPECT_EQ(address->host, c.host);
        EXPECT_EQ(address->port, c.port);
        EXPECT_EQ(address->site, c.site);
    }
}

TEST(NetworkAddress, RefusesWhatIsNotHostColonPort) {
    // Ports 0 and 65536 lie just outside the accepted range; an IPv6 literal needs its brackets,
    // and a host name must not have them.
    for (const char* name :
         {"rfc2217://pi", "rfc2217://pi:", "rfc2217://:2000", "tcp://pi:0", "tcp://pi:65536",
          "tcp://pi:20x0", "tcp://pi:2000/", "tcp://::1:2000", "tcp://[::1]", "tcp://[pi]:2000",
          "tcp://[::1:2000", "tcp://pi name:2000", "tcp://user@pi:2000", "rfc2217://"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(IsNetworkDeviceName(name)) << "meant as an address, so its fault is told";
        EXPECT_FALSE(ParseNetworkAddress(name));
    }
    for (const char* name : {"/dev/ttyUSB0", "telnet://pi:2000", "tcp:/pi:2000", "./tcp://x:1"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(IsNetworkDeviceName(name));
    }
}

} // namespace vektnc
