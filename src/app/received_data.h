// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// What the TNC sends, as the main loop takes it: each byte through the one received path, the
// bell and the signalling bytes acted on, and each line scanned for the string alert and the
// connect and disconnect reports before it goes to the recorders.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vektnc {

class Context;

void ProcessReceivedByte(Context& ctx, std::uint8_t byte);
// The received bytes that wait, at most `most` of them, in the received colour, as
// ProcessReceivedByte would take each in turn; with the handler of another loop in force
// (Context::reception), as that loop takes them. Returns how many it took; 0 when none waited.
std::size_t TakeReceivedBytes(Context& ctx, std::size_t most);

} // namespace vektnc
