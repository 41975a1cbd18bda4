// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A TNC at another site as the line of a port: a TCP connection to ser2net, speaking Telnet
// with the serial port option (rfc2217://) or passing the bytes as they are (tcp://).
//
// Nothing received is lost: a read takes only what the receive ring has room for, so while the
// ring is full the bytes wait in the socket and TCP holds the server back. Nothing waits on
// the server: every send is non-blocking, and what the socket does not take now waits here
// (at most one chunk of data and the commands of our own) until it has room. What waits is
// bounded: while the far end leaves our answers to its commands untaken, nothing more of its
// is read, so a peer that asks without reading waits as on a full TCP window.

#include "platform/line/device_name.h"
#include "platform/line/line_device.h"
#include "platform/network_line/network_connect.h"
#include "platform/network_line/telnet_codec.h"

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace vektnc {

class NetworkDevice : public LineDevice {
public:
    // Connects and, for RFC 2217, waits (within `timeouts.answerMs`) for the server's word on
    // the serial port option, so that the line settings go ahead of the first byte. Null when
    // the site cannot be reached; `failure` then tells why.
    // `name` is of the kind Rfc2217 or RawTcp.
    static std::unique_ptr<NetworkDevice> open(const DeviceName& name,
                                               const NetworkTimeouts& timeouts,
                                               OpenFailure& failure, int cancelFd = -1);
    // Asks for DTR raised and RTS dropped, as a device here is left, and closes.
    ~NetworkDevice() override;
    NetworkDevice(const NetworkDevice&) = delete;
    NetworkDevice& operator=(const NetworkDevice&) = delete;

    int fd() const override { return socket_.fd(); }
    ssize_t read(std::uint8_t* bytes, std::size_t room) override;
    ssize_t write(const std::uint8_t* bytes, std::size_t count) override;
    bool wantsToWrite(bool waiting) const override;
    bool outputChanged() override;
    bool wantsToRead() const override;
    std::optional<std::string> unanswered() const override;
    // The bytes kept for the wire, sent or not (what the bound holds).
    std::size_t outputKept() const;
    // Raw TCP has no line settings and no modem lines: these do nothing there.
    bool apply(const LineSettings& settings, FlowControl flow) override;
    void setModemLines(bool dtr, bool rts) override;
    void drainOutput(int limitMs) override;

private:
    NetworkDevice(Socket socket, bool telnet, std::string site);
    void awaitAnswer(int timeoutMs, int cancelFd);
    // With lock_ held: sends what waits as far as the socket takes it; false when the
    // connection failed (error_ then tells how).
    bool flush();
    // With lock_ held, after commands of our own were added: sent, or left for wantsToWrite.
    void sendOwn();
    bool waitingLocked() const { return sent_ < pending_.size(); }
    bool wantsToReadLocked() const;

    Socket socket_;
    const std::string site_;
    mutable std::mutex lock_;           // reads and writes come from different threads
    std::optional<TelnetCodec> telnet_; // none for raw TCP
    TelnetCodec::Bytes pending_;        // for the wire, in order, from sent_ on
    std::size_t sent_ = 0;
    bool changed_ = false;
    int error_ = 0;
};

} // namespace vektnc
