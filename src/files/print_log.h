// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The printer of the print log, opened once when the program starts.

#include <string_view>

namespace vektnc {

class Context;
class Printer;

// Opens the printer that VEKTNC_LPT1 names (see Printer); without one the print log stays off
// and Ctrl-P says why.
void OpenPrinter(Context& ctx);
// The printer of this terminal.
Printer& PrinterOf(Context& ctx);
// Sends bytes to the printer; when the printer fails, the print log is switched off with a
// notice. The caller checks that the print log is on.
void PrintTraffic(Context& ctx, std::string_view bytes);

} // namespace vektnc
