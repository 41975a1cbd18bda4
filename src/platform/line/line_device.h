// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The line under a port's I/O thread: a serial device on this machine, or a TNC at another site
// behind ser2net (rfc2217://HOST:PORT, tcp://HOST:PORT). The thread polls fd() and moves bytes
// with read() and write(); what a line does with its settings and modem lines is its own.

#include "platform/line/device_identity.h"
#include "platform/line/serial_backend.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <sys/types.h>

namespace vektnc {

// How the line honours the TNC's flow control for what we send (linux_serial_device.h).
enum class FlowControl;

class LineDevice {
public:
    virtual ~LineDevice() = default;

    // Polled for input, and for room while bytes wait to be written.
    virtual int fd() const = 0;
    // As read(2) and write(2) on a non-blocking descriptor: -1 with EAGAIN when nothing moves
    // now, 0 from read() when the line has gone. read() never gives more than `room` bytes.
    virtual ssize_t read(std::uint8_t* bytes, std::size_t room) = 0;
    virtual ssize_t write(const std::uint8_t* bytes, std::size_t count) = 0;
    // Whether to wait for room to write: `waiting` bytes of ours and the far end takes them,
    // or the line has bytes of its own to send (write() with no bytes sends those).
    virtual bool wantsToWrite(bool waiting) const { return waiting; }
    // True once after bytes of the line's own were left waiting, or the far end let ours go
    // again: a thread that sleeps without waiting for room must look again.
    virtual bool outputChanged() { return false; }
    // Whether to watch for input: false while answers of the line's own wait for room, when
    // read() takes nothing (the far end then waits, as on a full TCP window) until they have
    // gone.
    virtual bool wantsToRead() const { return true; }
    // While the far end has not shown that it speaks the line's protocol (an RFC 2217 server
    // its word on the serial port option), what to tell the operator; none once it has, and
    // for a line without such a word.
    virtual std::optional<std::string> unanswered() const { return std::nullopt; }

    // A notice of the line's own for the operator, one at a time (a software TNC's modem lost
    // and back, while the TNC itself stays); looked for each time the line has been served.
    virtual std::optional<std::string> takeNotice() { return std::nullopt; }

    // What tells this device from another under the same name when it has gone and a device is
    // there again; none for a TNC at another site, which is the same site by its name.
    virtual const DeviceIdentity* identity() const { return nullptr; }

    // Raw bytes at the given speed and framing.
    virtual bool apply(const LineSettings& settings, FlowControl flow) = 0;
    virtual void setModemLines(bool dtr, bool rts) = 0;
    // Waits, at most `limitMs`, until what is still on its way has gone out; what has not gone
    // by then, or stands still meanwhile, is dropped.
    virtual void drainOutput(int limitMs) = 0;
};

} // namespace vektnc
