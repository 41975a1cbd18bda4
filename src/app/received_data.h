#pragma once
// Everything the TNC sends: shown in the terminal window, gathered into lines, and each line
// scanned for the string alert and the connect and disconnect reports before it goes to the
// recorders.

#include <cstdint>
#include <string_view>

namespace vektnc {

class Context;

void ProcessReceivedByte(Context& ctx, std::uint8_t byte);
void ProcessReceivedLine(Context& ctx);
// Alt-W.
void ToggleStringAlert(Context& ctx);

// The reactions to the TNC's reports, shared with every loop that watches for them. `window`
// is the upper-cased text of at most 25 characters that starts with "*** CONNECTED"; the
// callsign starts at its 18th character.
void noteConnectReport(Context& ctx, std::string_view window);
void noteDisconnectReport(Context& ctx);

} // namespace vektnc
