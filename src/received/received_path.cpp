// SPDX-License-Identifier: GPL-2.0-or-later
#include "received/received_path.h"

#include "alerts/signalling.h"
#include "state/context.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <span>

namespace vektnc {

namespace {
constexpr std::uint8_t Bell = 7;
constexpr std::uint8_t CarriageReturn = 13;

// The bytes that need more than drawing and keeping in the received line: the ones a handler
// acts on and the screen's controls (7, 8, 10, 13).
constexpr std::array<bool, 256> makeActionBytes() {
    std::array<bool, 256> bytes{};
    for (const std::uint8_t byte : {std::uint8_t{0}, Bell, std::uint8_t{8}, std::uint8_t{10},
                                    CarriageReturn, AttentionByte, BeaconMarkerByte})
        bytes[byte] = true;
    return bytes;
}
constexpr std::array<bool, 256> ActionBytes = makeActionBytes();
static_assert(BeaconMarkerByte >= 0xf0 && AttentionByte >= 0xf0);

// Whether any of the eight bytes of `word` is below `limit` (at most 128).
constexpr bool anyByteBelow(std::uint64_t word, std::uint64_t limit) {
    constexpr std::uint64_t Ones = 0x0101010101010101;
    return ((word - Ones * limit) & ~word & (Ones * 0x80)) != 0;
}

// The length of the first run of bytes that are drawn only. Eight at a time while none of them
// is a control code or one of the top sixteen, where every action byte lies.
std::size_t plainRun(const std::uint8_t* bytes, std::size_t count) {
    std::size_t length = 0;
    while (length < count) {
        if (count - length >= 8) {
            std::uint64_t word;
            std::memcpy(&word, bytes + length, sizeof word);
            if (!anyByteBelow(word, 32) && !anyByteBelow(~word, 16)) {
                length += 8;
                continue;
            }
        }
        if (ActionBytes[bytes[length]]) break;
        ++length;
    }
    return length;
}
} // namespace

void TakeReceivedByte(Context& ctx, std::uint8_t byte, ReceivedHandler& handler) {
    ReceivedText& received = ctx.state.received;
    received.lastReceivedByte = byte;
    if (byte == 0) return;
    if ((byte == Bell || byte == AttentionByte || byte == BeaconMarkerByte) &&
        !handler.signal(ctx, byte))
        return;
    // The cell model only: what a station sends never reaches the user's terminal raw.
    ctx.screen.write(byte);
    received.receivedLine.push_back(static_cast<char>(byte));
    if (byte != CarriageReturn) return;
    handler.line(ctx, received.receivedLine);
    received.receivedLine.clear();
}

void TakeReceivedText(Context& ctx, std::string_view text) {
    if (text.empty()) return;
    ReceivedText& received = ctx.state.received;
    received.lastReceivedByte = static_cast<std::uint8_t>(text.back());
    ctx.screen.writeDrawn(text);
    received.receivedLine.append(text);
}

std::size_t TakeReceived(Context& ctx, std::size_t most, ReceivedHandler& handler) {
    const std::uint8_t port = ctx.port();
    const PcColour colour = handler.colour(ctx);
    std::size_t taken = 0;
    while (taken < most) {
        const std::span<const std::uint8_t> waiting = ctx.com.peekReceived(port);
        if (waiting.empty()) break;
        ctx.screen.textColor(colour);
        const std::size_t plain = plainRun(waiting.data(), std::min(most - taken, waiting.size()));
        if (plain == 0) {
            // Handed out first: what the byte sets off may take the bytes after it.
            const std::uint8_t byte = waiting.front();
            ctx.com.skipReceived(port, 1);
            TakeReceivedByte(ctx, byte, handler);
            ++taken;
        } else {
            TakeReceivedText(ctx, {reinterpret_cast<const char*>(waiting.data()), plain});
            ctx.com.skipReceived(port, plain);
            taken += plain;
        }
    }
    return taken;
}

} // namespace vektnc
