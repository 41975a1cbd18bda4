// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// vektnc --ports: COM1 to COM8, each with its device and whether it is there, busy (by whom),
// absent or not to be used, under a line that names the ports file.

#include "platform/line/serial_backend.h"

#include <string>

namespace vektnc {

// `portsFile`: the ports file's path (empty: none can be told), `found`: it is there.
std::string ListPorts(const SerialBackend& serial, const std::string& portsFile, bool found);

} // namespace vektnc
