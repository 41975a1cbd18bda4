// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The one path of what the TNC sends: from the receive ring to the terminal window and the
// received line, which it alone writes. Each loop that reads the line (the main loop, remote
// mode) gives it a handler of its own for the bytes it acts on and for each whole line.

#include "state/received_handler.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vektnc {

class Context;

// One byte: noted as the last received byte; a NUL goes no further; the bell and the
// signalling bytes go to the handler first; a byte of text is drawn in the window (with the
// window's handling of 7, 8, 10 and 13) and kept in the line, and a carriage return hands the
// line to the handler.
void TakeReceivedByte(Context& ctx, std::uint8_t byte, ReceivedHandler& handler);
// Bytes that need nothing but drawing and keeping in the line (none of them a NUL, a
// signalling byte or a code the screen acts on: 7, 8, 10, 13), as TakeReceivedByte would take
// each in turn.
void TakeReceivedText(Context& ctx, std::string_view text);
// The received bytes that wait, at most `most` of them, in the handler's colour: each run up to
// a byte that needs more than drawing goes to TakeReceivedText at once, each such byte to
// TakeReceivedByte. Returns how many it took; 0 when none was waiting.
std::size_t TakeReceived(Context& ctx, std::size_t most, ReceivedHandler& handler);

} // namespace vektnc
