#pragma once
// Everything the TNC sends: shown in the terminal window, gathered into lines, and each line
// scanned for the string alert and the connect and disconnect reports before it goes to the
// recorders.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vektnc {

class Context;

void ProcessReceivedByte(Context& ctx, std::uint8_t byte);
// The same for bytes that need nothing but drawing and keeping in the line (none of them a NUL,
// a signalling byte or a code the screen acts on: 7, 8, 10, 13), as ProcessReceivedByte would
// for each in turn.
void ProcessReceivedText(Context& ctx, std::string_view text);
void ProcessReceivedLine(Context& ctx);

// The received bytes that wait, at most `most` of them, in the received colour: each run up to
// a byte that needs more than drawing goes to ProcessReceivedText at once, each such byte to
// ProcessReceivedByte. Returns how many it took; 0 when none was waiting.
std::size_t TakeReceivedBytes(Context& ctx, std::size_t most);

} // namespace vektnc
