// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/ports_listing.h"

#include "platform/com_ports/port_probe.h"
#include "platform/events/program_end.h"
#include "text/terminal_escape.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace vektnc {

// Works in two rounds: the first probes the eight ports and finds the longest device name, the
// second lays out the lines, since the state column cannot be placed before all names are known.
std::string ListPorts(const SerialBackend& serial, const std::string& portsFile, bool found) {
    std::string text = "Ports file: ";
    // Names from the environment and the file may hold any byte: none reaches the terminal raw.
    text += portsFile.empty() ? "none (neither XDG_CONFIG_HOME nor HOME is set)"
            : found           ? EscapedForTerminal(portsFile)
                              : EscapedForTerminal(portsFile) + " (not there)";
    text += "; VEKTNC_COM1 ... VEKTNC_COM8 go before it.\n";
    std::vector<std::pair<std::string, std::string>> rows; // device, state
    std::size_t width = 0;
    for (int port = 1; port <= 8; ++port) {
        const std::optional<PortProbe> probe = serial.probePort(port);
        // A port without a probe still gets a row, so row port - 1 belongs to that port. The width
        // is taken from the escaped name, the one that is printed.
        rows.emplace_back(probe ? EscapedForTerminal(probe->device) : "?",
                          probe ? EscapedForTerminal(PortProbeText(*probe)) : "not known");
        width = std::max(width, rows.back().first.size());
    }
    for (int port = 1; port <= 8; ++port) {
        const auto& [device, state] = rows[static_cast<std::size_t>(port - 1)];
        // With a longest name of 12 characters, "?" is followed by 12 - 1 + 2 = 13 spaces. The
        // subtraction cannot wrap, as no name is longer than width.
        text += "COM" + std::to_string(port) + "  " + device +
                std::string(width - device.size() + 2, ' ') + state + "\n";
    }
    return text;
}

} // namespace vektnc
