// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/com_ports/linux_serial.h"

#include "platform/com_ports/open_line.h"
#include "platform/com_ports/port_probe.h"

#include <cstdlib>
#include <thread>

namespace vektnc {

namespace {
// What a UART needed after being programmed; kept so that the pauses on the line stay as they
// were (the TNC sees its lines change before the first byte comes).
constexpr auto SettleTime = std::chrono::milliseconds(55);
} // namespace

LinuxSerialOptions LinuxSerialOptions::fromEnvironment(const PortsTable& portsFile) {
    LinuxSerialOptions options;
    options.devicePath = [portsFile](int port) { return ComDeviceName(port, portsFile); };
    options.flow = FlowControlFromEnvironment();
    const char* lockDirectory = std::getenv("VEKTNC_LOCK_DIR");
    if (lockDirectory != nullptr && *lockDirectory != '\0')
        options.places.lockDirectory = lockDirectory;
    return options;
}

LinuxSerialBackend::LinuxSerialBackend(LinuxSerialOptions options) : options_(std::move(options)) {}

LinuxSerialBackend::~LinuxSerialBackend() = default;

LineOpening LinuxSerialBackend::opening() const {
    return {options_.places, options_.modemLines, options_.network};
}

SerialLink* LinuxSerialBackend::find(int port) const {
    if (port < 1 || port > static_cast<int>(links_.size())) return nullptr;
    return links_[static_cast<std::size_t>(port - 1)].get();
}

bool LinuxSerialBackend::open(int port, SerialPortIo& io) {
    if (port < 1 || port > static_cast<int>(links_.size()) || find(port) != nullptr) return false;
    std::string path = options_.devicePath(port);
    OpenFailure why;
    std::unique_ptr<LineDevice> device = OpenLineDevice(path, opening(), why);
    auto& failure = failures_[static_cast<std::size_t>(port - 1)];
    failure.reset();
    if (!device) {
        failure = std::move(why);
        return false;
    }
    links_[static_cast<std::size_t>(port - 1)] =
        std::make_unique<SerialLink>(std::move(path), std::move(device), io, options_.flow,
                                     options_.reconnectMs, opening(), activity_);
    std::this_thread::sleep_for(SettleTime);
    return true;
}

std::optional<OpenFailure> LinuxSerialBackend::openFailure(int port) const {
    if (port < 1 || port > static_cast<int>(failures_.size())) return std::nullopt;
    return failures_[static_cast<std::size_t>(port - 1)];
}

std::optional<PortProbe> LinuxSerialBackend::probePort(int port) const {
    if (port < 1 || port > static_cast<int>(links_.size())) return std::nullopt;
    return ProbeDevice(options_.devicePath(port), options_.places);
}

void LinuxSerialBackend::configure(int port, const LineSettings& settings) {
    if (SerialLink* link = find(port)) {
        link->configure(settings);
        std::this_thread::sleep_for(SettleTime);
    }
}

void LinuxSerialBackend::setModemLines(int port, bool dtr, bool rts) {
    if (SerialLink* link = find(port)) link->setModemLines(dtr, rts);
}

void LinuxSerialBackend::transmitPending(int port) {
    if (SerialLink* link = find(port)) link->sendNow();
}

void LinuxSerialBackend::receiveRoom(int port) {
    if (SerialLink* link = find(port)) link->nudge();
}

void LinuxSerialBackend::service(int port) {
    if (SerialLink* link = find(port)) link->serviceReceive();
}

ReceiveWatch LinuxSerialBackend::watchReceive(int port) {
    SerialLink* link = find(port);
    return link != nullptr ? link->watchReceive() : ReceiveWatch{};
}

void LinuxSerialBackend::releaseReceive(int port) {
    if (SerialLink* link = find(port)) link->releaseReceive();
}

void LinuxSerialBackend::close(int port) {
    if (find(port) != nullptr) links_[static_cast<std::size_t>(port - 1)].reset();
}

std::optional<std::string> LinuxSerialBackend::takeLinkNotice(int port) {
    SerialLink* link = find(port);
    return link != nullptr ? link->takeNotice() : std::nullopt;
}

} // namespace vektnc
