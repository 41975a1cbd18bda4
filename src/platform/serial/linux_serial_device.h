#pragma once
// One serial device, opened as a careful serial program does: without becoming the controlling
// terminal, non-blocking, under an exclusive lock, with its previous settings saved and put
// back when it is released.

#include "platform/serial/serial_backend.h"

#include <functional>
#include <memory>
#include <string>

namespace vektnc {

enum class FlowControl {
    None,    // nothing held back on our side
    RtsCts,  // the kernel waits while the TNC drops CTS
    XonXoff, // the kernel waits between the TNC's XOFF and XON (which are then not received)
};

// VEKTNC_FLOW: "none" (and anything unknown), "rtscts" or "xonxoff", in any case.
FlowControl FlowControlFromEnvironment();

// The device of port 1..8: the value of VEKTNC_COMn, else /dev/ttyS(n-1).
std::string SerialDevicePath(int port);

// Sets DTR and RTS of an open line; the modem-control ioctls, or a recorder in tests (a
// pseudo-terminal has no modem lines to look at).
using ModemLineControl = std::function<void(int fd, bool dtr, bool rts)>;
void SetDeviceModemLines(int fd, bool dtr, bool rts);

class SerialDevice {
public:
    // Null when the path cannot be opened, is not a terminal line, or is locked by another
    // program; `error` then tells why (ENOTTY, EWOULDBLOCK for the lock). Input that waited from
    // before is thrown away.
    static std::unique_ptr<SerialDevice> open(const std::string& path, int* error = nullptr,
                                              ModemLineControl modemLines = SetDeviceModemLines);
    // Puts the saved settings back (except that closing does not hang up) and leaves DTR
    // raised and RTS dropped.
    ~SerialDevice();
    SerialDevice(const SerialDevice&) = delete;
    SerialDevice& operator=(const SerialDevice&) = delete;

    int fd() const { return fd_; }
    // Raw bytes at the given speed and framing.
    bool apply(const LineSettings& settings, FlowControl flow);
    // Without effect on a line that has no modem-control lines (a pseudo-terminal).
    void setModemLines(bool dtr, bool rts);
    // Waits, at most `limitMs`, until what the kernel still holds has gone out; what has not
    // gone by then, or stands still meanwhile, is dropped.
    void drainOutput(int limitMs);

private:
    struct Saved; // the settings found at open
    SerialDevice(int fd, std::unique_ptr<Saved> saved, ModemLineControl modemLines);
    int fd_;
    std::unique_ptr<Saved> saved_;
    ModemLineControl modemLines_;
};

} // namespace vektnc
