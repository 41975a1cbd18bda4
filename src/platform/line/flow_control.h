// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// How the program honours the TNC's flow control for what it sends.

namespace vektnc {

enum class FlowControl {
    None,    // nothing held back on our side
    RtsCts,  // the kernel waits while the TNC drops CTS
    XonXoff, // the kernel waits between the TNC's XOFF and XON (which are then not received)
};

// VEKTNC_FLOW: "none" (and anything unknown), "rtscts" or "xonxoff", in any case.
FlowControl FlowControlFromEnvironment();

} // namespace vektnc
