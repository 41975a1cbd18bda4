// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// One-key TNC commands of the main loop. Each writes its command to the TNC and returns; the
// TNC's answer arrives afterwards as ordinary received data. Where the KPC-2 and the KPC-3
// differ, TncType chooses the form.

namespace vektnc {

class Context;

// Alt-F: asks for a stream A-J and switches the TNC to it (Ctrl-C, the switch character and
// the letter, CR; CR again 2 s later).
void ChangeStream(Context& ctx);
// Alt-M: "MH L" (KPC-3) or "MH", CR.
void ListHeardStations(Context& ctx);
// Ctrl-K: "ND L" (KPC-3) or "NDH L", CR.
void ListHeardNodes(Context& ctx);
// Alt-P: the KPC-3 connects to the personal mailbox; the KPC-2 offers its mailbox commands.
void MailboxOptions(Context& ctx);
// Alt-N: a greeting naming the connected station.
void GreetStation(Context& ctx);

} // namespace vektnc
