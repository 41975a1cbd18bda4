// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The client's side of a Telnet connection to a serial port server (ser2net's telnet(rfc2217)
// accepter): the option negotiation (binary both ways, suppress go-ahead, the serial port
// option of RFC 2217), the data with IAC doubled on the way out and undoubled on the way in,
// and the serial port commands for speed, framing, flow control, DTR and RTS, and the CTS
// notices. Pure: bytes in, bytes out; the socket is the caller's.

#include "platform/line/serial_backend.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace vektnc {

enum class FlowControl;

namespace telnet {
constexpr std::uint8_t Se = 240;
constexpr std::uint8_t Sb = 250;
constexpr std::uint8_t Will = 251;
constexpr std::uint8_t Wont = 252;
constexpr std::uint8_t Do = 253;
constexpr std::uint8_t Dont = 254;
constexpr std::uint8_t Iac = 255;

constexpr std::uint8_t Binary = 0;
constexpr std::uint8_t SuppressGoAhead = 3;
constexpr std::uint8_t ComPort = 44;

// The serial port commands as the client sends them; the server answers and notifies with the
// same number plus 100.
constexpr std::uint8_t SetBaudRate = 1;
constexpr std::uint8_t SetDataSize = 2;
constexpr std::uint8_t SetParity = 3;
constexpr std::uint8_t SetStopSize = 4;
constexpr std::uint8_t SetControl = 5;
constexpr std::uint8_t NotifyModemState = 7;
constexpr std::uint8_t FlowControlSuspend = 8;
constexpr std::uint8_t FlowControlResume = 9;
constexpr std::uint8_t SetModemStateMask = 11;
constexpr std::uint8_t ServerOffset = 100;

// SET-CONTROL values.
constexpr std::uint8_t NoFlowControl = 1;
constexpr std::uint8_t XonXoffFlowControl = 2;
constexpr std::uint8_t HardwareFlowControl = 3;
constexpr std::uint8_t DtrOn = 8;
constexpr std::uint8_t DtrOff = 9;
constexpr std::uint8_t RtsOn = 11;
constexpr std::uint8_t RtsOff = 12;

// Modem state bits.
constexpr std::uint8_t CtsDelta = 0x01;
constexpr std::uint8_t Cts = 0x10;
} // namespace telnet

class TelnetCodec {
public:
    using Bytes = std::vector<std::uint8_t>;

    // What the client asks for on connecting.
    void start(Bytes& out);

    // Takes `count` received bytes in place: the data bytes move to the front, in order, and
    // their number is returned; answers for the server go to `out`. A command may be split
    // across calls.
    std::size_t decode(std::uint8_t* bytes, std::size_t count, Bytes& out);
    // The next byte received is data unless it is IAC (no command is half read).
    bool atData() const { return state_ == State::Data; }

    // The server has said whether it takes the serial port option (DO or DONT).
    bool comPortAnswered() const { return comPortAnswered_; }

    // Sent at once when the server has taken the serial port option, else when it does; only
    // what differs from what was sent before.
    void setLine(const LineSettings& settings, FlowControl flow, Bytes& out);
    void setModemLines(bool dtr, bool rts, Bytes& out);

    // The server asks us to wait: its CTS is low (watched with hardware flow control only) or
    // it sent FLOWCONTROL-SUSPEND.
    bool holdsOutput() const { return suspended_ || (watchCts_ && !cts_); }

    // Data for the wire: IAC doubled, and CR followed by NUL while we do not send binary.
    void encode(const std::uint8_t* bytes, std::size_t count, Bytes& out) const;

private:
    enum class State { Data, Iac, Option, Sub, SubIac };
    enum class Side : std::uint8_t { No, Asked, Yes, Refused };
    void command(std::uint8_t verb, std::uint8_t option, Bytes& out);
    void subnegotiation();
    void sendComPortState(Bytes& out);
    void sendLine(Bytes& out);
    void sendModemLines(Bytes& out);
    bool comPortOn() const { return ours_[telnet::ComPort] == Side::Yes; }

    State state_ = State::Data;
    std::uint8_t verb_ = 0;         // WILL, WONT, DO or DONT waiting for its option
    bool afterCr_ = false;          // the last data byte was CR
    std::vector<std::uint8_t> sub_; // the subnegotiation being read
    std::array<Side, 256> ours_{}, theirs_{};
    bool comPortAnswered_ = false;

    struct Line {
        LineSettings settings;
        FlowControl flow;
        friend bool operator==(const Line&, const Line&) = default;
    };
    std::optional<Line> line_, sentLine_;
    std::optional<bool> dtr_, rts_, sentDtr_, sentRts_;
    bool watchCts_ = false;
    bool cts_ = true; // until the server tells otherwise
    bool suspended_ = false;
};

} // namespace vektnc
