// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The TNC's connect and disconnect reports, looked for at every position of a received line,
// and what they change: the connected flag, automatic logging, the connected station.

#include <functional>
#include <string_view>

namespace vektnc {

class Context;

inline constexpr std::string_view ConnectReport = "*** CONNECTED";
inline constexpr std::string_view DisconnectReport = "*** DISCONNECTED";

// Runs `test` on the upper-cased window of at most 25 characters that starts at each position of
// the line, in order.
void ForEachReportWindow(std::string_view line, const std::function<void(std::string_view)>& test);

// `window` starts with "*** CONNECTED"; the callsign starts at its 18th character.
void NoteConnectReport(Context& ctx, std::string_view window);
void NoteDisconnectReport(Context& ctx);

} // namespace vektnc
