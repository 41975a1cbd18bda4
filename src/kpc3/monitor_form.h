// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A heard frame as the KPC-3's monitor shows it: the header line ("N0KN>BEACON,IAH*,LAG:"), its
// frame tag with MCOM and MRESP ("<UI>", "<C>", "<<rr1>>"), and the paths of the heard lists.

#include "kpc3/air.h"

#include <optional>
#include <string>

namespace vektnc::kpc3 {

// The digipeaters, comma separated, the last one repeated marked "*" ("IAH*,LAG").
std::string PathText(const Path& via);

// The header line without its line end, or nothing when the frame is not shown: control frames
// (connect, disconnect, UA, DM, FRMR) only with MCOM, the supervisory frames (RR, RNR, REJ)
// only with MCOM and MRESP.
std::optional<std::string> MonitorHeader(const HeardFrame& frame, bool mcom, bool mresp);

} // namespace vektnc::kpc3
