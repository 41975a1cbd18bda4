// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/com_ports/port_probe.h"

#include "platform/line/device_name.h"
#include "platform/local_line/device_holder.h"
#include "platform/local_line/linux_serial_device.h"
#include "platform/local_line/uucp_lock.h"
#include "platform/soft_tnc/agw_probe.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace vektnc {

// Tells the state of a port's device from its name, the file system and its holders, without
// opening the device. The checks run from cheap to costly and the first that settles the matter
// returns, so the search for holders is reached only by a character device that may be read and
// written. ParseDeviceName sends lines of another kind off before any file is looked at.
// PortProbeText then turns the result into words, parsing the name again for such a line.
PortProbe ProbeDevice(const std::string& device, const DevicePlaces& places) {
    PortProbe probe{device, PortProbe::State::There, 0, {}};
    // Fills in the one probe and returns a copy of it. A pid of 0 stands for a holder that is not
    // known, which leaves the name empty too.
    const auto busy = [&probe](int pid) {
        probe.state = PortProbe::State::Busy;
        probe.holderPid = pid;
        probe.holderName = pid != 0 ? ProcessName(pid) : std::string();
        return probe;
    };
    const ParsedDeviceName name = ParseDeviceName(device);
    // A name that does not parse goes on to the file checks below and is told as they find it.
    if (name.name && name.name->kind != DeviceKind::Local) {
        probe.state = PortProbe::State::Network;
        if (name.name->kind == DeviceKind::Agw) probe.answer = ProbeAgwPort(name.name->address);
        return probe;
    }
    struct stat file {};
    if (::stat(device.c_str(), &file) != 0) {
        // EACCES comes from a directory on the way that may not be searched; any other failure
        // counts as absent.
        probe.state = errno == EACCES ? PortProbe::State::NoPermission : PortProbe::State::Absent;
        return probe;
    }
    if (!S_ISCHR(file.st_mode)) {
        probe.state = PortProbe::State::NotALine;
        return probe;
    }
    if (::access(device.c_str(), R_OK | W_OK) != 0) {
        probe.state = PortProbe::State::NoPermission;
        return probe;
    }
    // The holders an open would find: a lock file (under the name given or the device's own),
    // a flock() lock, a program that has the line open.
    char resolved[PATH_MAX];
    const char* itself = ::realpath(device.c_str(), resolved);
    for (const char* name : {device.c_str(), itself}) {
        // realpath() gives null when it fails; the name as given has been tried by then.
        if (name == nullptr) continue;
        if (const auto holder = UucpLockHolder(places.lockDirectory, name))
            return busy(holder->pid);
    }
    if (const auto holder = FindDeviceHolder(device)) return busy(holder->pid);
    return probe;
}

std::string PortProbeText(const PortProbe& probe, bool withPid) {
    switch (probe.state) {
    case PortProbe::State::There: return "there";
    case PortProbe::State::Busy: {
        std::string who = withPid && probe.holderPid != 0 ? std::to_string(probe.holderPid) : "";
        // With pid 412 and name "cat" this gives "busy (412 cat)"; without the pid, "busy (cat)";
        // with neither, plain "busy".
        if (!probe.holderName.empty()) who += (who.empty() ? "" : " ") + probe.holderName;
        return who.empty() ? "busy" : "busy (" + who + ")";
    }
    case PortProbe::State::Absent: return "absent";
    case PortProbe::State::NoPermission: return "no permission";
    case PortProbe::State::NotALine: return "not a serial line";
    case PortProbe::State::Network: {
        const ParsedDeviceName name = ParseDeviceName(probe.device);
        if (!name.name) return "at another site";
        const std::string kind = DescribeDevice(*name.name);
        return probe.answer.empty() ? kind : kind + " (" + probe.answer + ")";
    }
    }
    return {};
}

} // namespace vektnc
