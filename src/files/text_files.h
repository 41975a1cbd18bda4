// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Text files between the disk and the terminal: sending one to the TNC (Alt-S), the capture
// file of the traffic (Alt-R) and the viewer (Alt-V).

namespace vektnc {

class Context;

// Sends a picked file's lines to the TNC as if typed, each with CR LF (at most 80 characters of
// each), then one more CR; shown on the screen if the operator wants, and copied to the log and
// the capture file that are open.
void SendTextFile(Context& ctx);
// Opens the capture file (new, overwritten or appended) or closes it.
void ToggleCapture(Context& ctx);
// Shows a picked file in the upper 24 rows, pausing every 23 lines.
void ViewTextFile(Context& ctx);

} // namespace vektnc
