// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The device name a COM port stands for, in any case of its scheme:
//   /PATH                  a serial device here
//   rfc2217://HOST:PORT    a TNC at another site behind a ser2net telnet(rfc2217) accepter
//   tcp://HOST:PORT        the same behind a raw TCP accepter
//   agw://HOST[:PORT]      a software TNC speaking AGW (port 8000 when left out)
//   kiss://HOST:PORT[/N]   a KISS TNC over TCP, its KISS port N 0..15 (0 when left out)
//   kiss:DEVICE[@BAUD]     a KISS TNC on a serial device here (9600 baud when left out)
// HOST is a name, an IPv4 address or an IPv6 address in brackets; PORT a number 1..65535.
// The one test of a device name: the ports file, VEKTNC_COMn, --ports and the opening of a line
// all ask it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vektnc {

enum class DeviceKind {
    Local,      // a serial device here
    Rfc2217,    // Telnet with the serial port option: line settings and modem lines reach the port
    RawTcp,     // the bytes as they are, nothing else
    Agw,        // a software TNC's AGW interface
    KissTcp,    // KISS frames over TCP
    KissSerial, // KISS frames on a serial device here
};

struct NetworkAddress {
    std::string host; // without brackets
    std::uint16_t port = 0;
    std::string site; // HOST:PORT for the operator, IPv6 in brackets, the port given or meant
};

struct DeviceName {
    DeviceKind kind = DeviceKind::Local;
    std::string path;       // Local and KissSerial: the device's path
    NetworkAddress address; // the kinds reached over the network
    int kissPort = 0;       // KissTcp
    std::int32_t baud = 0;  // KissSerial
};

struct ParsedDeviceName {
    std::optional<DeviceName> name;
    // Why the text is not a device name, naming it; empty when it is one.
    std::string fault;
};

ParsedDeviceName ParseDeviceName(std::string_view text);

// Reached over the network: the same site by its name, asked again less often when lost.
bool IsAtAnotherSite(DeviceKind kind);

// What the name stands for, for --ports: "at another site" for a TNC behind ser2net, "software
// TNC at HOST:PORT", "KISS TNC at HOST:PORT port N", "KISS TNC on DEVICE at BAUD baud"; empty
// for a serial device here, which is told by looking at it.
std::string DescribeDevice(const DeviceName& name);

// A text from a file or the environment in quotes for a message, cut with "..." where it is
// too long to be told whole.
std::string QuotedText(std::string_view text);

} // namespace vektnc
