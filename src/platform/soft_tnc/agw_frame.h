// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The frames of a software modem's AGW port (pure): a 36-byte header (radio port, kind, PID,
// the two callsigns, the data length in little-endian order) and its data. The reader keeps at
// most one frame of MaxAgwData bytes: a header that announces more is a fault, never an
// allocation, and the stream after it cannot be trusted.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace vektnc {

inline constexpr std::size_t AgwHeaderSize = 36;
// More than any frame a modem sends: an AX.25 frame of 2048 bytes of information with its
// addresses, or a monitored frame's text.
inline constexpr std::size_t MaxAgwData = 4096;
// A callsign field is 10 bytes, NUL-padded: at most 9 characters (CALL-SS is at most 9).
inline constexpr std::size_t AgwCallSize = 10;

struct AgwFrame {
    std::uint8_t port = 0;
    char kind = 0;
    std::uint8_t pid = 0;
    std::string_view from; // up to the first NUL of its field
    std::string_view to;
    std::span<const std::uint8_t> data;

    std::string_view text() const {
        return {reinterpret_cast<const char*>(data.data()), data.size()};
    }
};

// A frame appended to `out` as it goes on the wire; a callsign longer than 9 characters and
// data beyond MaxAgwData are cut.
void AppendAgwFrame(std::string& out, char kind, std::string_view from, std::string_view to,
                    std::string_view data = {}, std::uint8_t pid = 0, std::uint8_t port = 0);

// Whether a modem sends frames of this kind to its client (the answers to our asks, link events,
// connected data, monitored frames). Another kind tells a peer that does not speak AGW, or a
// newer one.
bool IsAgwServerKind(char kind);

// The little-endian 32-bit number at the start of `bytes` (0 when there are fewer than 4).
std::uint32_t AgwNumber(std::span<const std::uint8_t> bytes);

class AgwReader {
public:
    enum class Fault { None, HugeLength };

    // Takes bytes from the modem as they come, and calls `onFrame` for each whole frame (its
    // views valid during the call). After a fault it takes nothing more: the connection must
    // be made anew. `announced` then holds the length the header gave.
    template <class OnFrame> Fault feed(std::span<const std::uint8_t> bytes, OnFrame&& onFrame) {
        while (!bytes.empty() && fault_ == Fault::None) {
            const std::size_t used = take(bytes);
            bytes = bytes.subspan(used);
            if (complete()) {
                onFrame(frame());
                filled_ = 0;
            }
        }
        return fault_;
    }
    Fault fault() const { return fault_; }
    std::uint32_t announced() const { return announced_; }
    // Bytes of a frame begun and not yet whole.
    std::size_t partial() const { return filled_; }
    void reset() {
        filled_ = 0;
        fault_ = Fault::None;
        announced_ = 0;
    }

private:
    std::size_t take(std::span<const std::uint8_t> bytes);
    bool complete() const;
    AgwFrame frame() const;

    std::array<std::uint8_t, AgwHeaderSize + MaxAgwData> buffer_{};
    std::size_t filled_ = 0;
    std::uint32_t announced_ = 0;
    Fault fault_ = Fault::None;
};

} // namespace vektnc
