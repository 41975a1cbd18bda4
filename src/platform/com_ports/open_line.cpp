#include "platform/com_ports/open_line.h"

#include "platform/line/network_address.h"
#include "platform/network_line/network_device.h"

#include <algorithm>
#include <cerrno>

namespace vektnc {

std::unique_ptr<LineDevice> OpenLineDevice(const std::string& name, const DevicePlaces& places,
                                           ModemLineControl modemLines, OpenFailure& failure,
                                           int cancelFd) {
    failure = OpenFailure{};
    failure.device = name;
    if (!IsNetworkDeviceName(name)) return SerialDevice::open(name, places, &failure, modemLines);
    const std::optional<NetworkAddress> address = ParseNetworkAddress(name);
    if (!address) {
        failure.error = EINVAL;
        failure.site = name;
        failure.reason = "not of the form rfc2217://HOST:PORT or tcp://HOST:PORT";
        return nullptr;
    }
    failure.site = address->site;
    return NetworkDevice::open(*address, NetworkTimeouts{}, failure, cancelFd);
}

std::chrono::milliseconds ReopenDelay(const std::string& name, std::chrono::milliseconds base,
                                      int failed) {
    if (!IsNetworkDeviceName(name)) return base;
    return base * (1 << std::clamp(failed, 0, 4));
}

} // namespace vektnc
