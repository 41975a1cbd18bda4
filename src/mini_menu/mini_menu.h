// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The mini menu (Alt-I) and its own actions: a framed quote, a quick disconnect, the QSO log
// and the version notice.

namespace vektnc {

class Context;

// Every action runs after the menu's pop-up has closed.
void MiniMenu(Context& ctx);

// A line typed in a pop-up goes to the TNC between two rules of equals signs.
void EnterQuote(Context& ctx);
// The TNC to command mode and its disconnect command twice.
void QuickDisconnect(Context& ctx);
// Five answers appended as one entry to QSOLOG.VEK.
void QsoLogger(Context& ctx);
void ShowVersion(Context& ctx);

} // namespace vektnc
