// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/soft_tnc/agw_frame.h"

#include <algorithm>
#include <cstring>

namespace vektnc {

namespace {

// The layout adds up from these: the calls start at 8 and 18, the length at 28, and four more
// bytes fill the header to 36.
constexpr std::size_t KindOffset = 4;
constexpr std::size_t PidOffset = 6;
constexpr std::size_t FromOffset = 8;
constexpr std::size_t ToOffset = FromOffset + AgwCallSize;
constexpr std::size_t LengthOffset = ToOffset + AgwCallSize;

void appendCall(std::string& out, std::string_view call) {
    const std::string_view kept = call.substr(0, AgwCallSize - 1);
    out.append(kept);
    out.append(AgwCallSize - kept.size(), '\0');
}

// Lowest byte first: 300 goes out as 2C 01 00 00.
void appendNumber(std::string& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>(value >> shift));
}

// A field filled by the peer may have no NUL at all, so the search stops after its 10 bytes.
std::string_view callAt(const std::uint8_t* field) {
    const char* text = reinterpret_cast<const char*>(field);
    return {text, strnlen(text, AgwCallSize)};
}

} // namespace

void AppendAgwFrame(std::string& out, char kind, std::string_view from, std::string_view to,
                    std::string_view data, std::uint8_t pid, std::uint8_t port) {
    // Cut before the length is written, so that the header announces exactly the bytes that
    // follow.
    data = data.substr(0, MaxAgwData);
    out.push_back(static_cast<char>(port));
    out.append(3, '\0');
    out.push_back(kind);
    out.push_back('\0');
    out.push_back(static_cast<char>(pid));
    out.push_back('\0');
    appendCall(out, from);
    appendCall(out, to);
    appendNumber(out, static_cast<std::uint32_t>(data.size()));
    appendNumber(out, 0);
    out.append(data);
}

// Case matters: `C`, `D` and `d` are different kinds, and `x` or `k`, which a client sends, are
// not accepted from a modem.
bool IsAgwServerKind(char kind) {
    static constexpr std::string_view Kinds = "RXGgyYHCDdIKSTUM";
    return kind != '\0' && Kinds.find(kind) != std::string_view::npos;
}

std::uint32_t AgwNumber(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 4) return 0;
    // Each byte is widened to unsigned first; shifted as an int, a high top byte would land in the
    // sign bit.
    return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
           static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

// Takes bytes up to the end of the current frame and returns how many; feed() calls again with the
// rest. Given 40 bytes of a frame with 10 bytes of data, it takes the header and 4 bytes, and 6
// are still wanted.
std::size_t AgwReader::take(std::span<const std::uint8_t> bytes) {
    std::size_t used = 0;
    if (filled_ < AgwHeaderSize) {
        used = std::min(bytes.size(), AgwHeaderSize - filled_);
        std::memcpy(buffer_.data() + filled_, bytes.data(), used);
        filled_ += used;
        if (filled_ < AgwHeaderSize) return used;
        announced_ = AgwNumber(std::span(buffer_).subspan(LengthOffset, 4));
        // Checked before any data is copied: this limit is what keeps the copy below inside
        // `buffer_`.
        if (announced_ > MaxAgwData) {
            fault_ = Fault::HugeLength;
            return used;
        }
    }
    const std::size_t wanted = AgwHeaderSize + announced_ - filled_;
    const std::size_t more = std::min(bytes.size() - used, wanted);
    std::memcpy(buffer_.data() + filled_, bytes.data() + used, more);
    filled_ += more;
    return used + more;
}

// A frame without data is whole as soon as its header is.
bool AgwReader::complete() const {
    return fault_ == Fault::None && filled_ >= AgwHeaderSize &&
           filled_ == AgwHeaderSize + announced_;
}

// The calls and data are views into `buffer_`, which the next frame overwrites; a receiver that
// keeps them must copy.
AgwFrame AgwReader::frame() const {
    AgwFrame frame;
    frame.port = buffer_[0];
    frame.kind = static_cast<char>(buffer_[KindOffset]);
    frame.pid = buffer_[PidOffset];
    frame.from = callAt(buffer_.data() + FromOffset);
    frame.to = callAt(buffer_.data() + ToOffset);
    frame.data = std::span<const std::uint8_t>(buffer_.data() + AgwHeaderSize, announced_);
    return frame;
}

} // namespace vektnc
