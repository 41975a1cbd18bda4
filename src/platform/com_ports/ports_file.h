#pragma once
// Which device each COM port opens. VEKTNC.CFG keeps only the port's number; the device comes
// from VEKTNC_COMn, else the ports file, else /dev/ttyS(n-1). The ports file,
// $XDG_CONFIG_HOME/vektnc/ports (else ~/.config/vektnc/ports), has lines "COM1 = device":
// a path from /, or a TNC at another site as rfc2217://HOST:PORT or tcp://HOST:PORT. "#"
// begins a comment to the end of its line; blank lines are skipped.

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace vektnc {

// The device of each port 1..8 as the ports file names it; empty where it names none.
using PortsTable = std::array<std::string, 8>;

struct PortsFileError {
    std::string file;
    int line = 0; // 0: the file as a whole (it cannot be read)
    std::string reason;
    // "FILE:LINE: reason", or "FILE: reason".
    std::string text() const;
};

struct PortsFile {
    bool found = false; // the file is there
    PortsTable devices;
    std::optional<PortsFileError> error; // the file cannot be used: nothing of it counts
};

// The ports file's path; empty when neither XDG_CONFIG_HOME nor HOME tells one.
std::string PortsFilePath();

// The file's devices; a missing file names none and is no error.
PortsFile ReadPortsFile(const std::string& path);

// The device of COM `port` (1..8): VEKTNC_COMn, else the ports file's, else /dev/ttyS(n-1).
// The one place that names a port's device: every back end opens what this gives.
std::string ComDeviceName(int port, const PortsTable& portsFile);

// A TNC at another site: rfc2217://HOST:PORT or tcp://HOST:PORT.
bool IsNetworkDevice(std::string_view device);

} // namespace vektnc
