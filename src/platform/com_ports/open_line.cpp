// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/com_ports/open_line.h"

#include "platform/line/device_name.h"
#include "platform/network_line/network_device.h"
#include "platform/soft_tnc/agw_modem_air.h"
#include "platform/soft_tnc/kiss_line_air.h"
#include "platform/soft_tnc/soft_tnc_device.h"
#include "platform/system/steady_time.h"

#include <algorithm>
#include <cerrno>

namespace vektnc {

namespace {

// The software TNC over the modem's AGW port. The first connection is made here, as a TNC at
// another site is reached: no modem at the start is a failure to open the port.
std::unique_ptr<LineDevice> openAgw(const std::string& name, const NetworkAddress& address,
                                    const NetworkTimeouts& times, OpenFailure& failure,
                                    int cancelFd) {
    failure.site = address.site;
    Socket socket = ConnectToSite(address, times, failure, cancelFd);
    if (!socket) return nullptr;
    const std::int64_t now = SteadyMs();
    // A modem that goes is asked for again as a lost site is.
    auto schedule = [name](int failed) {
        return ReopenDelay(name, std::chrono::milliseconds(DefaultReconnectMs), failed);
    };
    auto air = std::make_unique<AgwModemAir>(name, address, std::move(socket), schedule, now);
    return std::make_unique<SoftTncDevice>(std::move(air), TncSettingsFile::forDevice(name));
}

} // namespace

std::unique_ptr<LineDevice> OpenLineDevice(const std::string& name, const LineOpening& how,
                                           OpenFailure& failure, int cancelFd) {
    failure = OpenFailure{};
    failure.device = name;
    const ParsedDeviceName parsed = ParseDeviceName(name);
    if (!parsed.name) {
        failure.error = EINVAL;
        failure.reason = parsed.fault;
        return nullptr;
    }
    const DeviceName& device = *parsed.name;
    // Each kind of line opened here, side by side.
    switch (device.kind) {
    case DeviceKind::Local:
        return SerialDevice::open(device.path, how.places, &failure, how.modemLines);
    case DeviceKind::Rfc2217:
    case DeviceKind::RawTcp:
        failure.site = device.address.site;
        return NetworkDevice::open(device, how.network, failure, cancelFd);
    case DeviceKind::Agw: return openAgw(name, device.address, how.network, failure, cancelFd);
    case DeviceKind::KissTcp:
    case DeviceKind::KissSerial:
        return OpenKissTnc(name, device, how.places, how.modemLines, how.network, failure,
                           cancelFd);
    }
    failure.error = EPROTONOSUPPORT;
    failure.reason = "this build opens no software TNC";
    return nullptr;
}

std::chrono::milliseconds ReopenDelay(const std::string& name, std::chrono::milliseconds base,
                                      int failed) {
    const ParsedDeviceName parsed = ParseDeviceName(name);
    if (!parsed.name || !IsAtAnotherSite(parsed.name->kind)) return base;
    return base * (1 << std::clamp(failed, 0, 4));
}

} // namespace vektnc
