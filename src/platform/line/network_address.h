#pragma once
// The device name of a TNC at another site: rfc2217://HOST:PORT for a ser2net
// telnet(rfc2217) accepter, tcp://HOST:PORT for a raw TCP one. HOST is a name, an IPv4 address
// or an IPv6 address in brackets; PORT a number from 1 to 65535.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vektnc {

enum class NetworkProtocol {
    Rfc2217, // Telnet with the serial port option: line settings and modem lines reach the port
    RawTcp,  // the bytes as they are, nothing else
};

struct NetworkAddress {
    NetworkProtocol protocol = NetworkProtocol::Rfc2217;
    std::string host; // without brackets
    std::uint16_t port = 0;
    std::string site; // HOST:PORT as written, for the operator
};

// Whether the name is meant as a network address (it begins with one of the two schemes, in
// any case), well formed or not.
bool IsNetworkDeviceName(std::string_view name);
// None when the name is not a well-formed network address.
std::optional<NetworkAddress> ParseNetworkAddress(std::string_view name);

} // namespace vektnc
