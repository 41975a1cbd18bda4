// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Leaving the terminal for another program and coming back: the interactive command
// interpreter (Alt-D) and the operator's editor on a file (Alt-E). The serial port stays open
// and its thread keeps receiving meanwhile; what arrives is shown when the terminal resumes.

namespace vektnc {

class Context;

void DosShell(Context& ctx);
void RunEditor(Context& ctx);

} // namespace vektnc
