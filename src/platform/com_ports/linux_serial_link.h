// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The I/O thread of one open port: moves bytes between the device and the driver's rings,
// holds the receive side back while the receive ring is full, and opens the device again when
// it has gone away.

#include "platform/com_ports/open_line.h"
#include "platform/events/wake_event.h"
#include "platform/line/serial_backend.h"
#include "platform/local_line/linux_serial_device.h"

#include <atomic>
#include <chrono>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace vektnc {

class SerialLink {
public:
    // Takes over an opened device; `activity` is signalled when the program's thread sleeps
    // waiting for a received byte or transmit room and that comes, or when a notice is left.
    // A device that goes away is opened again under `path` only when it is the same device
    // (IsSameDevice), the way `how` tells.
    SerialLink(std::string path, std::unique_ptr<LineDevice> device, SerialPortIo& io,
               FlowControl flow, int reconnectMs, LineOpening how, const WakeEvent& activity);
    // Stops the thread and releases the device, after what the kernel holds has gone out.
    ~SerialLink();
    SerialLink(const SerialLink&) = delete;
    SerialLink& operator=(const SerialLink&) = delete;

    // Bytes move only after the first configure().
    void configure(const LineSettings& settings);
    void setModemLines(bool dtr, bool rts);
    // Something changed in the rings: look again.
    void nudge() const { wake_.signal(); }
    // Bytes are waiting in the transmit ring: the caller's thread writes them to the line at
    // once when nothing is queued before them (a typed key goes out without waiting for the I/O
    // thread to wake); otherwise, or for what the line does not take now, the I/O thread does.
    void sendNow();
    std::optional<std::string> takeNotice();

    // The hand-over of watching the device for input. While the caller's thread sleeps it
    // watches the descriptor returned (-1: nothing to watch) and, once awake, moves what came
    // with serviceReceive(); the I/O thread meanwhile leaves input alone, so a chunk wakes one
    // thread, not two. The watch lasts until releaseReceive() or the device is lost. A read
    // that finds more waiting than it takes (a flood) lets the caller read again at its next
    // serviceReceive() without a sleep between. `trickle` tells that the caller's last reads,
    // one a sleep, each found a few bytes, fewer than it could take.
    ReceiveWatch watchReceive();
    void serviceReceive();
    void releaseReceive();

private:
    enum class Moved { Nothing, Some, Filled, Lost };
    void run();
    Moved moveReceived();        // with lock_ held: from the device into the receive ring
    void holdReceive(bool hold); // with lock_ held
    void loseDevice();
    void waitForDevice();
    bool writeOut(LineDevice& to);        // with sendLock_ held; false when the device failed
    std::size_t takeTransmit();           // with sendLock_ held: the transmit ring into out_
    void applyModemLines();               // with lock_ held
    void notice(const std::string& what); // with lock_ held
    // With lock_ held, the device just opened: "back", or once that it does not answer.
    void noticeOpened();
    // With lock_ held: the device's own notices among the link's.
    void takeDeviceNotices();

    const std::string path_;
    SerialPortIo& io_;
    const FlowControl flow_;
    const std::chrono::milliseconds reconnect_;
    const LineOpening how_; // for the device when it is opened again
    const WakeEvent& activity_;
    WakeEvent wake_;
    std::atomic<bool> stop_{false};
    WakeEvent stopping_; // ends an attempt to open the device again
    std::chrono::steady_clock::time_point nextAttempt_{};
    DeviceIdentity identity_;      // the device last had
    bool toldOtherDevice_ = false; // since it was lost
    bool toldLost_ = false;        // "lost" was the last told: "back" waits for a line that answers
    bool toldUnanswered_ = false;  // that the far end does not answer, once
    int failedOpens_ = 0;          // attempts to open the device again since it was last steady
    std::chrono::steady_clock::time_point openedAt_ = std::chrono::steady_clock::now();

    // Bytes taken from the transmit ring and not yet written, in order; taken before lock_.
    std::mutex sendLock_;
    std::vector<std::uint8_t> out_;
    std::size_t outBegin_ = 0, outEnd_ = 0;

    std::mutex lock_;                    // guards what follows
    std::unique_ptr<LineDevice> device_; // none while the device is away
    std::optional<LineSettings> settings_;
    bool dtr_ = false, rts_ = false; // as the driver set them
    bool held_ = false;              // RTS dropped because the receive ring is full
    std::vector<std::uint8_t> in_;   // what one read takes
    bool callerWatches_ = false;     // the caller's thread watches for input
    bool callerMayRead_ = false;     // it has slept since it last read, or that read filled
    bool callerLost_ = false;        // its read found the device gone
    std::size_t lastRead_ = 0;       // bytes the last read took
    int callerShortReads_ = 0;       // its reads in a row that took a few bytes, short of room
    bool threadWatches_ = false;     // the I/O thread sleeps watching for input
    std::deque<std::string> notices_;

    std::thread thread_; // last: starts when everything above is ready
};

} // namespace vektnc
