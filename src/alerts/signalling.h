// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Signalling between two stations that both run this terminal, in band through their TNCs,
// with bytes that ordinary text never holds.

#include <cstdint>

namespace vektnc {

class Context;

// Sent by SendAttention: the far terminal pages its operator.
inline constexpr std::uint8_t AttentionByte = 253;
// The last character of this terminal's beacon text: a monitoring terminal announces it.
inline constexpr std::uint8_t BeaconMarkerByte = 240;

// The attention byte to the connected station, and a notice that it went.
void SendAttention(Context& ctx);
// Rings until the operator answers with Enter or ten cycles of 2 s have passed, and tells the
// far station which it was.
void PageAlert(Context& ctx);
// A station using this terminal was heard: its call sign keyed in Morse, a note in the log and
// the capture file.
void StationFoundAlert(Context& ctx);

} // namespace vektnc
