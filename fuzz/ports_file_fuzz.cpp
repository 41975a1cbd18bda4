// SPDX-License-Identifier: GPL-2.0-or-later
// The ports file as any bytes, and its first line as a device name. Oracles: the file either
// names devices or has one fault, never both; a fault names the file and a line of it and is
// short whatever the file holds; every device named is one device name, and the table written
// back as a ports file reads as the same table. A device name is either a name or a short
// fault; a name at another site reads the same again from its scheme and site.

#include "fuzz_check.h"
#include "platform/com_ports/ports_file.h"
#include "platform/line/device_name.h"

#include <algorithm>

using namespace vektnc;

namespace {
// The longest fault: the longest reason with two texts cut to their quoted length.
constexpr std::size_t FaultMost = 400;

const char* schemeOf(DeviceKind kind) {
    switch (kind) {
    case DeviceKind::Rfc2217: return "rfc2217://";
    case DeviceKind::RawTcp: return "tcp://";
    case DeviceKind::Agw: return "agw://";
    case DeviceKind::KissTcp: return "kiss://";
    case DeviceKind::Local:
    case DeviceKind::KissSerial: break;
    }
    return nullptr;
}

void checkDeviceName(std::string_view text) {
    const ParsedDeviceName parsed = ParseDeviceName(text);
    FUZZ_CHECK(parsed.name.has_value() == parsed.fault.empty(),
               "a device name is both a name and a fault, or neither", fuzz::Escaped(text));
    FUZZ_CHECK(parsed.fault.size() <= FaultMost, "a device name's fault is too long",
               std::to_string(parsed.fault.size()));
    if (!parsed.name) return;
    const DeviceName& name = *parsed.name;
    const char* scheme = schemeOf(name.kind);
    if (scheme == nullptr) {
        FUZZ_CHECK(name.path.starts_with('/'), "a device here is not a path from /",
                   fuzz::Escaped(text));
        return;
    }
    const ParsedDeviceName again = ParseDeviceName(scheme + name.address.site);
    FUZZ_CHECK(again.name && again.name->address.host == name.address.host &&
                   again.name->address.port == name.address.port &&
                   again.name->address.site == name.address.site,
               "a site does not read the same again", fuzz::Escaped(text));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::EnterEmptyScratchDirectory();
    const std::string_view file = fuzz::BytesOf(data, size);
    checkDeviceName(file.substr(0, std::min(file.find('\n'), file.size())));

    fuzz::WriteFile("ports", file);
    const PortsFile ports = ReadPortsFile("ports");
    FUZZ_CHECK(ports.found, "the ports file is not found");
    if (ports.error) {
        const std::size_t lines =
            static_cast<std::size_t>(std::count(file.begin(), file.end(), '\n')) + 1;
        FUZZ_CHECK(ports.error->file == "ports" && ports.error->line >= 0 &&
                       static_cast<std::size_t>(ports.error->line) <= lines,
                   "a fault names no line of the file", ports.error->text());
        FUZZ_CHECK(ports.error->text().size() <= FaultMost, "a fault is too long",
                   std::to_string(ports.error->text().size()));
        FUZZ_CHECK(ports.devices == PortsTable{}, "a faulty file names devices");
        return 0;
    }
    std::string written;
    for (std::size_t port = 0; port < ports.devices.size(); ++port) {
        const std::string& device = ports.devices[port];
        if (device.empty()) continue;
        FUZZ_CHECK(ParseDeviceName(device).name.has_value(), "a device named is no device name",
                   fuzz::Escaped(device));
        written += "COM" + std::to_string(port + 1) + " = " + device + "\n";
    }
    fuzz::WriteFile("ports", written);
    const PortsFile back = ReadPortsFile("ports");
    FUZZ_CHECK(!back.error && back.devices == ports.devices,
               "the table written back reads otherwise", fuzz::Escaped(written));
    return 0;
}
