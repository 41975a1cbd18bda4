// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// KISS framing between a host and a TNC: FEND-delimited frames whose first byte gives the port
// (high nibble) and the command (low nibble), FEND and FESC escaped inside. Data frames carry an
// AX.25 frame without its FCS; the other commands set the TNC's channel-access parameters.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace vektnc {

constexpr unsigned char KissFend = 0xC0;
constexpr unsigned char KissFesc = 0xDB;
constexpr unsigned char KissTfend = 0xDC;
constexpr unsigned char KissTfesc = 0xDD;
constexpr unsigned KissMaxPort = 15;

enum class KissCommand : std::uint8_t {
    Data = 0,
    TxDelay = 1,  // in 10 ms
    Persist = 2,  // p = (value + 1) / 256
    SlotTime = 3, // in 10 ms
    TxTail = 4,   // in 10 ms
    FullDuplex = 5,
};

// One data frame on `port`, escaped and delimited.
void AppendKissFrame(unsigned port, std::string_view frame, std::string& out);
// A parameter command on `port`.
void AppendKissCommand(unsigned port, KissCommand command, std::uint8_t value, std::string& out);

struct KissCounters {
    std::size_t tooLong = 0;   // longer than the longest frame taken
    std::size_t badEscape = 0; // FESC followed by neither TFEND nor TFESC
    std::size_t notData = 0;   // a command or a reply of the TNC's, not a data frame
    std::size_t otherPort = 0; // data for a port not ours
};

// The host's side of the byte stream from the TNC: data frames of one port, whole.
class KissDecoder {
public:
    KissDecoder(unsigned port, std::size_t maxFrame) : port_(port), maxFrame_(maxFrame) {}

    using FrameSink = std::function<void(std::string_view frame)>;
    void push(std::string_view bytes, const FrameSink& sink);

    const KissCounters& counters() const { return counters_; }

private:
    void finish(const FrameSink& sink);

    unsigned port_;
    std::size_t maxFrame_;
    bool inFrame_ = false;
    bool escaped_ = false;
    bool broken_ = false; // the frame so far is dropped: too long or a bad escape
    std::string frame_;   // the type byte, then the frame
    KissCounters counters_;
};

} // namespace vektnc
