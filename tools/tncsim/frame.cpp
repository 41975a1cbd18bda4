// SPDX-License-Identifier: GPL-2.0-or-later
#include "frame.h"

#include <array>
#include <sstream>

namespace vektnc::tncsim {

namespace {
// Turns frames into messages and back: a header line of type, from, to and via, then the data as
// is. A type is written as its position in this table, so the order must match FrameType's values.
constexpr std::array<std::string_view, 6> TypeNames = {"UI", "C", "UA", "DM", "I", "D"};
} // namespace

std::string EncodeFrame(const Frame& frame) {
    std::string message(TypeNames[static_cast<std::size_t>(frame.type)]);
    message += ' ' + frame.from + ' ' + frame.to + ' ' + (frame.via.empty() ? "-" : frame.via);
    message += '\n';
    message += frame.data;
    return message;
}

std::optional<Frame> DecodeFrame(std::string_view message) {
    // Only the first newline ends the header, so the data may hold more of them.
    const std::size_t end = message.find('\n');
    if (end == std::string_view::npos) return std::nullopt;
    std::istringstream header{std::string(message.substr(0, end))};
    std::string type;
    Frame frame;
    if (!(header >> type >> frame.from >> frame.to >> frame.via)) return std::nullopt;
    // "-" stands for an empty via; with no word there, the fourth read above would fail.
    if (frame.via == "-") frame.via.clear();
    std::size_t index = 0;
    while (index < TypeNames.size() && TypeNames[index] != type) ++index;
    if (index == TypeNames.size()) return std::nullopt;
    frame.type = static_cast<FrameType>(index);
    frame.data = std::string(message.substr(end + 1));
    return frame;
}

} // namespace vektnc::tncsim
