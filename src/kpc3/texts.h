// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Everything the simulated TNC prints, in one place. Texts marked "assumed" are not known byte
// for byte from a KPC-3; change them here.

#include <string_view>

namespace vektnc::kpc3 {

namespace texts {
constexpr std::string_view Eol = "\r\n";
constexpr std::string_view Prompt = "cmd:";
constexpr std::string_view SignOnKpc3 = "TNC SIMULATOR (KPC-3 COMMANDS)";
constexpr std::string_view SignOnKpc2 = "TNC SIMULATOR (KPC-2 COMMANDS)";
constexpr std::string_view Eh = "EH?";
constexpr std::string_view OutOfRange = "Value out of range";
constexpr std::string_view UsersLimited = "USERS LIMITED BY MAXUSERS";
constexpr std::string_view InvalidStream = "INVALID STREAM";
constexpr std::string_view Connected = "*** CONNECTED to ";
constexpr std::string_view Disconnected = "*** DISCONNECTED";
constexpr std::string_view RetryExceeded = "*** retry count exceeded";
constexpr std::string_view BusySuffix = " busy"; // "*** N0KN busy" (assumed)
constexpr std::string_view ConnectRequest = "*** connect request: ";
constexpr std::string_view CantDisconnect = "Can't DISCONNECT";
constexpr std::string_view LinkState = "Link state is: ";
constexpr std::string_view AlreadyConnected = "Already connected"; // (assumed)
constexpr std::string_view NoKnownNodes = "NO KNOWN NODES";
constexpr std::string_view MessageDeleted = "MESSAGE DELETED";
constexpr std::string_view MessageNotFound = "MESSAGE NOT FOUND"; // (assumed)
constexpr std::string_view Via = " VIA ";                         // "to KB0NYK VIA W0XI" (assumed)
constexpr std::string_view Ring = "\a\a\a";

// "MONITOR  was ON": the name padded to this many columns.
constexpr int WasColumns = 9;
// "MONITOR   ON": the name padded to this many columns (assumed).
constexpr int QueryColumns = 10;
// "LAWKAN          01/09/88 08:25:15"
constexpr int HeardColumns = 16;
} // namespace texts

} // namespace vektnc::kpc3
