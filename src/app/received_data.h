#pragma once
// Everything the TNC sends: shown in the terminal window, gathered into lines, and each line
// scanned for the string alert and the connect and disconnect reports before it goes to the
// recorders.

#include <cstdint>

namespace vektnc {

class Context;

void ProcessReceivedByte(Context& ctx, std::uint8_t byte);
void ProcessReceivedLine(Context& ctx);

} // namespace vektnc
