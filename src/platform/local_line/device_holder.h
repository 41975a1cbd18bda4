// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Which process holds a device: the holder of its flock() lock as /proc/locks tells it, or
// else a process that has it open (TIOCEXCL keeps others out without a lock).

#include <optional>
#include <string>

namespace vektnc {

struct DeviceHolder {
    int pid = 0;
    std::string name; // the process's command name
};

// None when no other process can be seen holding it.
std::optional<DeviceHolder> FindDeviceHolder(const std::string& path);

// The command name of a process; empty when it cannot be read.
std::string ProcessName(int pid);

} // namespace vektnc
