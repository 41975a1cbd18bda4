// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// One serial device, opened as a careful serial program does: under the device's UUCP lock
// file, without becoming the controlling terminal, non-blocking, under an exclusive lock, only
// when no other program has it open, with its previous settings saved and put back when it is
// released.

#include "platform/line/device_identity.h"
#include "platform/line/flow_control.h"
#include "platform/line/line_device.h"
#include "platform/line/serial_backend.h"
#include "platform/local_line/uucp_lock.h"

#include <functional>
#include <memory>
#include <string>

namespace vektnc {

// Where an open looks besides the device: the folder of the UUCP lock files and sysfs (a test
// gives folders of its own).
struct DevicePlaces {
    std::string lockDirectory = DefaultLockDirectory;
    std::string sysRoot = DefaultSysRoot;
};

// Sets DTR and RTS of an open line; the modem-control ioctls, or a recorder in tests (a
// pseudo-terminal has no modem lines to look at). False when the line has no modem-control
// lines at all: the device is not asked again.
using ModemLineControl = std::function<bool(int fd, bool dtr, bool rts)>;
bool SetDeviceModemLines(int fd, bool dtr, bool rts);

class SerialDevice : public LineDevice {
public:
    // Null when the path cannot be opened, is not a terminal line, or is held by another
    // program (its lock file, its flock() lock, or only its open descriptor); `failure` then
    // tells why (ENOTTY; EBUSY or EWOULDBLOCK with the holder). Input that waited from before is
    // thrown away.
    static std::unique_ptr<SerialDevice> open(const std::string& path, const DevicePlaces& places,
                                              OpenFailure* failure = nullptr,
                                              ModemLineControl modemLines = SetDeviceModemLines);
    // Puts the saved settings back (except that closing does not hang up), leaves DTR raised
    // and RTS dropped, and removes the lock file.
    ~SerialDevice() override;
    SerialDevice(const SerialDevice&) = delete;
    SerialDevice& operator=(const SerialDevice&) = delete;

    int fd() const override { return fd_; }
    ssize_t read(std::uint8_t* bytes, std::size_t room) override;
    ssize_t write(const std::uint8_t* bytes, std::size_t count) override;
    // The device as found at the open.
    const DeviceIdentity* identity() const override { return &identity_; }
    // Raw bytes at the given speed and framing.
    bool apply(const LineSettings& settings, FlowControl flow) override;
    // Without effect, and without a call to the system after the first, on a line that has no
    // modem-control lines (a pseudo-terminal).
    void setModemLines(bool dtr, bool rts) override;
    // Waits, at most `limitMs`, until what the kernel still holds has gone out; what has not
    // gone by then, or stands still meanwhile, is dropped.
    void drainOutput(int limitMs) override;

private:
    struct Saved; // the settings found at open
    SerialDevice(int fd, std::unique_ptr<Saved> saved, ModemLineControl modemLines, UucpLock lock,
                 DeviceIdentity identity);
    int fd_;
    std::unique_ptr<Saved> saved_;
    ModemLineControl modemLines_;
    bool hasModemLines_ = true;
    UucpLock lock_; // released after the descriptor is closed
    DeviceIdentity identity_;
};

} // namespace vektnc
