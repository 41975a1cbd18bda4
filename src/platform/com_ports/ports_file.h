// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Which device each COM port opens. VEKTNC.CFG keeps only the port's number; the device comes
// from VEKTNC_COMn, else the ports file, else /dev/ttyS(n-1). The ports file,
// $XDG_CONFIG_HOME/vektnc/ports (else ~/.config/vektnc/ports), has lines "COM1 = device",
// the device a name that ParseDeviceName takes (platform/line/device_name.h). "#" begins a
// comment to the end of its line; blank lines are skipped.

#include <array>
#include <optional>
#include <string>

namespace vektnc {

// The device of each port 1..8 as the ports file names it; empty where it names none.
using PortsTable = std::array<std::string, 8>;

struct PortsFileError {
    std::string file; // the ports file, or the variable VEKTNC_COMn
    int line = 0;     // 0: the file as a whole (it cannot be read), or the variable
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

// The first of VEKTNC_COM1..VEKTNC_COM8 that is set and names no device, with why.
std::optional<PortsFileError> EnvironmentDeviceFault();

// The device of COM `port` (1..8): VEKTNC_COMn, else the ports file's, else /dev/ttyS(n-1).
// The one place that names a port's device: every back end opens what this gives.
std::string ComDeviceName(int port, const PortsTable& portsFile);

} // namespace vektnc
