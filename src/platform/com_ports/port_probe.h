// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// What can be told of a port's device without opening it (opening a line moves its modem
// lines, and the TNC sees that): there, busy and by whom, absent, or not to be used.

#include "platform/line/serial_backend.h"

#include <string>

namespace vektnc {

struct DevicePlaces;

PortProbe ProbeDevice(const std::string& device, const DevicePlaces& places);

// "there", "busy (PID NAME)" ("busy (NAME)" without `withPid`), "absent", "no permission",
// "not a serial line"; for a line that is not a serial device here, what it stands for
// (DescribeDevice).
std::string PortProbeText(const PortProbe& probe, bool withPid = true);

} // namespace vektnc
