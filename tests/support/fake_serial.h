// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A serial line in virtual time, without threads. Every byte the driver sends is recorded with
// the virtual time it left; scripted bytes arrive from their virtual time on and are handed to
// the receive ring when the driver reads (as far as the ring has room: the rest waits, as it
// would in the device). Opening and setting up the line each take 55 virtual ms.

#include "fake_clock.h"
#include "platform/line/serial_backend.h"

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vektnc {

struct SentByte {
    std::uint8_t byte;
    std::int64_t ms;
    friend bool operator==(const SentByte&, const SentByte&) = default;
};

struct ModemLineChange {
    bool dtr;
    bool rts;
    std::int64_t ms;
    friend bool operator==(const ModemLineChange&, const ModemLineChange&) = default;
};

class FakeSerial : public SerialBackend {
public:
    explicit FakeSerial(FakeClock& clock) : clock_(clock) {}

    // The bytes arrive at virtual time `ms`, or when those scripted before them have arrived.
    FakeSerial& receiveAt(std::int64_t ms, std::string_view bytes);
    // Virtual time of the next byte not yet handed to the driver; -1 when none is left.
    std::int64_t nextReceiveTime() const;

    const std::vector<SentByte>& sent() const { return sent_; }
    std::string sentBytes() const;
    void clearSent() { sent_.clear(); }

    // Every setting of DTR and RTS, in order (the close included).
    const std::vector<ModemLineChange>& modemLines() const { return modemLines_; }
    bool dtr() const { return !modemLines_.empty() && modemLines_.back().dtr; }
    bool rts() const { return !modemLines_.empty() && modemLines_.back().rts; }
    // The last line settings given, if any.
    const std::optional<LineSettings>& settings() const { return settings_; }

    // The TNC holds transmission from now until virtual time `ms` (-1: for ever): nothing
    // sent leaves the transmit ring meanwhile.
    void holdTransmitUntil(std::int64_t ms) { holdUntilMs_ = ms; }
    // Virtual time at which a hold ends; -1 when none is in force or it never ends.
    std::int64_t holdEndsAt() const { return holdUntilMs_ > clock_.now() ? holdUntilMs_ : -1; }
    bool holding() const { return holdUntilMs_ < 0 || holdUntilMs_ > clock_.now(); }

    // While absent, open() fails as for a missing device, or for the reason given.
    void setPresent(bool present) { present_ = present; }
    OpenFailure absentBecause{"/dev/ttyS0", 2 /* ENOENT */, 0, {}, {}};
    std::optional<OpenFailure> openFailure(int) const override {
        return present_ ? std::nullopt : std::optional<OpenFailure>(absentBecause);
    }
    // What probePort() tells of ports 1..8; none by default.
    std::array<std::optional<PortProbe>, 8> probes;
    std::optional<PortProbe> probePort(int port) const override {
        return port >= 1 && port <= 8 ? probes[static_cast<std::size_t>(port - 1)] : std::nullopt;
    }
    bool isOpen() const { return io_ != nullptr; }
    // Offers the program's thread the watch of the line, as the real back end does: the line
    // trickles once the first reads after two watchReceive() in a row each found a few bytes,
    // fewer than there was room for. Without the offer, bytes are there whenever they are due.
    void offerWatch() { offersWatch_ = true; }
    bool offersWatch() const { return offersWatch_ && io_ != nullptr && configured_; }
    static constexpr int WatchFd = 1000;
    ReceiveWatch watchReceive(int port) override;
    int openedPort() const { return port_; }
    void pushLinkNotice(std::string text) { notices_.push_back(std::move(text)); }

    bool open(int port, SerialPortIo& io) override;
    void configure(int port, const LineSettings& settings) override;
    void setModemLines(int port, bool dtr, bool rts) override;
    void service(int port) override;
    void transmitPending(int port) override;
    void receiveRoom(int) override {}
    void close(int port) override;
    std::optional<std::string> takeLinkNotice(int port) override;

private:
    struct Scheduled {
        std::int64_t ms;
        std::uint8_t byte;
    };
    FakeClock& clock_;
    std::deque<Scheduled> incoming_;
    std::vector<SentByte> sent_;
    std::vector<ModemLineChange> modemLines_;
    std::optional<LineSettings> settings_;
    std::deque<std::string> notices_;
    SerialPortIo* io_ = nullptr;
    int port_ = 0;
    bool configured_ = false;
    bool present_ = true;
    std::int64_t holdUntilMs_ = 0;
    bool offersWatch_ = false;
    bool readSinceWatch_ = true;
    int shortReads_ = 0;
};

} // namespace vektnc
