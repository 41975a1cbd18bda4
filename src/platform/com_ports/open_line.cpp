#include "platform/com_ports/open_line.h"

#include "platform/line/device_name.h"
#include "platform/network_line/network_device.h"
#include "platform/soft_tnc/kiss_line_air.h"

#include <algorithm>
#include <cerrno>

namespace vektnc {

std::unique_ptr<LineDevice> OpenLineDevice(const std::string& name, const DevicePlaces& places,
                                           ModemLineControl modemLines, OpenFailure& failure,
                                           int cancelFd) {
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
    case DeviceKind::Local: return SerialDevice::open(device.path, places, &failure, modemLines);
    case DeviceKind::Rfc2217:
    case DeviceKind::RawTcp:
        failure.site = device.address.site;
        return NetworkDevice::open(device, NetworkTimeouts{}, failure, cancelFd);
    case DeviceKind::KissTcp:
    case DeviceKind::KissSerial:
        return OpenKissTnc(name, device, places, modemLines, failure, cancelFd);
    case DeviceKind::Agw: break;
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
