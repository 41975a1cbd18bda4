// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The device side of a COM port: what the serial driver needs from the platform to move bytes
// between a line and its two rings.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace vektnc {

// The driver's side of the rings as the back end sees it, in the place of the interrupt handler.
// Each call takes the driver's lock itself; a back end calls them from its own I/O thread, or,
// without one, from within service() and transmitPending().
class SerialPortIo {
public:
    virtual ~SerialPortIo() = default;

    // Room left in the receive ring. When it is 0 the back end stops taking bytes from the line
    // (they wait in the device) until the driver calls SerialBackend::receiveRoom.
    virtual std::size_t receiveFree() = 0;

    // `wake`: the program's thread sleeps until the I/O side brings what it waits for (a
    // received byte, room in a full transmit ring): signal the wake-up descriptor (wakeFd).
    struct Received {
        std::size_t stored = 0; // bytes that went into the ring, from the first on
        bool wake = false;
    };
    virtual Received putReceived(const std::uint8_t* bytes, std::size_t count) = 0;

    // Takes up to `room` bytes from the transmit ring, oldest first; none when it is empty.
    struct Taken {
        std::size_t count = 0;
        bool wake = false;
    };
    virtual Taken takeTransmit(std::uint8_t* bytes, std::size_t room) = 0;
};

struct LineSettings {
    std::int32_t baud = 9600; // 115200 / divisor, the divisor chosen from the clamped speed
    int dataBits = 8;         // 5..8
    char parity = 'N';        // 'N', 'E' or 'O'
    int stopBits = 1;         // 1 or 2
    friend bool operator==(const LineSettings&, const LineSettings&) = default;
};

// Why a port's device could not be opened: its path, the system's error number, and for a
// device in use the process that holds it, where that can be told (pid 0: not known), and the
// lock file that tells it, when one does.
struct OpenFailure {
    std::string device;
    int error = 0;
    int holderPid = 0;
    std::string holderName;
    std::string lockFile;
    // A TNC at another site: its "HOST:PORT" and what went wrong in words ("connection
    // refused", "no such host", "timed out"). A line of a kind that cannot be opened, or a
    // name that is not one: the reason alone. Both empty for a device on this machine.
    std::string site = {};
    std::string reason = {};
};

// A port's device as it can be seen without opening it.
struct PortProbe {
    // Network: a line that is not a serial device here, told by its name.
    enum class State { There, Busy, Absent, NoPermission, NotALine, Network };
    std::string device;
    State state = State::Absent;
    int holderPid = 0; // for Busy, where the holder can be told
    std::string holderName;
    // Network, a software TNC: whether it answers there.
    std::string answer = {};
};

// What the program's thread watches for received bytes in its coming sleep.
struct ReceiveWatch {
    int fd = -1; // -1: nothing to watch
    // The thread's last reads there, one a sleep, each took a few bytes, fewer than it had
    // room for: the line brings them at its own pace, and the ones that follow may be left to
    // gather a while.
    bool trickle = false;
};

// The driver calls these from the program's thread, never while it holds a port's lock. The
// back end must outlive every driver that uses it.
class SerialBackend {
public:
    virtual ~SerialBackend() = default;

    // Opens the device of port 1..8; false when it is missing, not a line, or in use. Nothing
    // moves until configure(). Returns after the line has settled (55 ms).
    virtual bool open(int port, SerialPortIo& io) = 0;
    // Why the last open() of the port failed; none when it did not fail or cannot tell.
    virtual std::optional<OpenFailure> openFailure(int port) const {
        (void)port;
        return std::nullopt;
    }
    // The device of port 1..8 and whether it is there, without opening it; none when the back
    // end cannot tell.
    virtual std::optional<PortProbe> probePort(int port) const {
        (void)port;
        return std::nullopt;
    }
    // Sets speed and framing and starts moving bytes; returns after the line has settled.
    virtual void configure(int port, const LineSettings& settings) = 0;
    virtual void setModemLines(int port, bool dtr, bool rts) = 0;
    // Called by every read before it looks at the receive ring, and by a write that finds the
    // transmit ring full: a back end without a thread of its own moves bytes here.
    virtual void service(int port) { (void)port; }
    // The program's thread is about to sleep: a descriptor to watch for received bytes during
    // the sleep, which service() then moves, so that the back end's own thread need not wake for
    // them (fd -1 when there is none to watch). The watch may last over the sleeps that follow.
    virtual ReceiveWatch watchReceive(int port) {
        (void)port;
        return {};
    }
    // The program's thread is going to be busy or waiting elsewhere: the back end watches again.
    virtual void releaseReceive(int port) { (void)port; }
    // The transmit ring has just gone from empty to holding bytes.
    virtual void transmitPending(int port) = 0;
    // The receive ring, full before, has room again: take bytes from the line once more.
    virtual void receiveRoom(int port) = 0;
    // Stops moving bytes and releases the device, leaving DTR raised and RTS dropped.
    virtual void close(int port) = 0;

    // A one-line notice for the operator about the device of a port ("*** Serial device
    // /dev/ttyUSB0 lost" or "... back"), oldest first; none when nothing happened.
    virtual std::optional<std::string> takeLinkNotice(int port) {
        (void)port;
        return std::nullopt;
    }
    // A descriptor that becomes readable when the program's thread asked to be woken (a
    // received byte arrived, a full transmit ring has room again) or a link notice was left; -1
    // when the back end has none. The waiter clears it with ClearWakeFd
    // (platform/events/wake_event.h).
    virtual int wakeFd() const { return -1; }
};

} // namespace vektnc
