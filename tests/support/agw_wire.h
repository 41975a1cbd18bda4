// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The AGW frames a test reads from what the software TNC wrote to its modem, and writes as the
// modem (pure, over the frame codec).

#include "platform/soft_tnc/agw_frame.h"

#include <string>
#include <vector>

namespace vektnc {

struct AgwWireFrame {
    char kind;
    std::string from, to, data;
    std::uint8_t pid;
    friend bool operator==(const AgwWireFrame&, const AgwWireFrame&) = default;
};

// Every whole frame in `wire`.
inline std::vector<AgwWireFrame> AgwFramesIn(const std::string& wire) {
    std::vector<AgwWireFrame> frames;
    AgwReader reader;
    reader.feed(std::span(reinterpret_cast<const std::uint8_t*>(wire.data()), wire.size()),
                [&](const AgwFrame& f) {
                    frames.push_back({f.kind, std::string(f.from), std::string(f.to),
                                      std::string(f.text()), f.pid});
                });
    return frames;
}

inline std::string AgwWire(char kind, const std::string& from, const std::string& to,
                           const std::string& data = {}, std::uint8_t pid = 0) {
    std::string wire;
    AppendAgwFrame(wire, kind, from, to, data, pid);
    return wire;
}

} // namespace vektnc
