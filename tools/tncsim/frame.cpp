/*
 * Converts a Frame to and from one channel message: a header line of four words, then the raw
 * data. TypeNames is indexed by FrameType when encoding and searched for the index when decoding,
 * so its order must follow the enum.
 */
#include "frame.h"

#include <array>
#include <cctype>
#include <sstream>

namespace tncsim {

namespace {
constexpr std::array<std::string_view, 6> TypeNames = {"UI", "C", "UA", "DM", "I", "D"};
} // namespace

std::string EncodeFrame(const Frame& frame) {
    std::string message(TypeNames[static_cast<std::size_t>(frame.type)]);
    // The header is split at white space, so an empty `via` travels as "-": a connect from N0AAA
    // to N0BBB is "C N0AAA N0BBB -".
    message += ' ' + frame.from + ' ' + frame.to + ' ' + (frame.via.empty() ? "-" : frame.via);
    message += '\n';
    message += frame.data;
    return message;
}

std::optional<Frame> DecodeFrame(std::string_view message) {
    // Only the first newline ends the header; later ones belong to the data.
    const std::size_t end = message.find('\n');
    if (end == std::string_view::npos) return std::nullopt;
    std::istringstream header{std::string(message.substr(0, end))};
    std::string type;
    Frame frame;
    if (!(header >> type >> frame.from >> frame.to >> frame.via)) return std::nullopt;
    if (frame.via == "-") frame.via.clear();
    std::size_t index = 0;
    while (index < TypeNames.size() && TypeNames[index] != type) ++index;
    if (index == TypeNames.size()) return std::nullopt;
    frame.type = static_cast<FrameType>(index);
    frame.data = std::string(message.substr(end + 1));
    return frame;
}

std::string UpperCase(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper;
}

bool SameCall(std::string_view a, std::string_view b) {
    return UpperCase(a) == UpperCase(b);
}

} // namespace tncsim
