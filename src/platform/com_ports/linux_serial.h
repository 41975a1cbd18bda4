// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The COM ports on Linux: each open port has an I/O thread that plays the UART's interrupt
// handler, moving bytes between its device and the driver's rings, and sleeps in poll() while
// there is nothing to move.
//
// Nothing received is lost: while the receive ring is full the thread stops reading and drops
// RTS, so the bytes wait in the kernel (and in the TNC). When the device goes away (a USB
// adapter pulled out, a site down) reads give nothing and what is written waits in the
// transmit ring; the thread opens the same path again, once a second, when the same device is
// back there, sets it up as before and sends what waited. Each change leaves a notice for the
// operator.

#include "platform/com_ports/linux_serial_link.h"
#include "platform/com_ports/open_line.h"
#include "platform/com_ports/ports_file.h"
#include "platform/events/wake_event.h"
#include "platform/line/serial_backend.h"
#include "platform/local_line/linux_serial_device.h"

#include <array>
#include <functional>
#include <memory>
#include <string>

namespace vektnc {

struct LinuxSerialOptions {
    std::function<std::string(int port)> devicePath = [](int port) {
        return ComDeviceName(port, {});
    };
    FlowControl flow = FlowControl::None;
    int reconnectMs = DefaultReconnectMs;
    ModemLineControl modemLines = SetDeviceModemLines;
    DevicePlaces places;
    NetworkTimeouts network;

    // The devices of VEKTNC_COMn over the ports file's, VEKTNC_FLOW, and the lock folder of
    // VEKTNC_LOCK_DIR (for tests).
    static LinuxSerialOptions fromEnvironment(const PortsTable& portsFile = {});
};

class LinuxSerialBackend : public SerialBackend {
public:
    explicit LinuxSerialBackend(LinuxSerialOptions options);
    ~LinuxSerialBackend() override;
    LinuxSerialBackend(const LinuxSerialBackend&) = delete;
    LinuxSerialBackend& operator=(const LinuxSerialBackend&) = delete;

    bool open(int port, SerialPortIo& io) override;
    std::optional<OpenFailure> openFailure(int port) const override;
    std::optional<PortProbe> probePort(int port) const override;
    void configure(int port, const LineSettings& settings) override;
    void setModemLines(int port, bool dtr, bool rts) override;
    void transmitPending(int port) override;
    void receiveRoom(int port) override;
    void service(int port) override;
    ReceiveWatch watchReceive(int port) override;
    void releaseReceive(int port) override;
    void close(int port) override;
    std::optional<std::string> takeLinkNotice(int port) override;
    int wakeFd() const override { return activity_.fd(); }

private:
    SerialLink* find(int port) const;
    LineOpening opening() const;
    LinuxSerialOptions options_;
    WakeEvent activity_; // received bytes or a notice for the program's thread
    std::array<std::unique_ptr<SerialLink>, 8> links_;
    std::array<std::optional<OpenFailure>, 8> failures_;
};

} // namespace vektnc
