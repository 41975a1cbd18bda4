// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A packet on the simulated radio channel. Only what the simulated TNCs need to tell each other:
// who sends to whom, through which digipeaters, and the kind of frame.

#include <optional>
#include <string>
#include <string_view>

namespace vektnc::tncsim {

enum class FrameType {
    Unproto,    // UI: beacons, IDs, node broadcasts, converse text while not connected
    Connect,    // SABM: a connect request
    Accept,     // UA: the request is taken
    Busy,       // DM: the request is refused
    Data,       // I: text on a connection
    Disconnect, // DISC
};

struct Frame {
    FrameType type = FrameType::Unproto;
    std::string from;
    std::string to;
    std::string via; // digipeaters, comma separated; "*" marks the last one heard
    std::string data;
    friend bool operator==(const Frame&, const Frame&) = default;
};

// One frame as one message on the channel: "TYPE FROM TO VIA\n" and the data bytes.
std::string EncodeFrame(const Frame& frame);
std::optional<Frame> DecodeFrame(std::string_view message);

} // namespace vektnc::tncsim
