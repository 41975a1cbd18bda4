// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

namespace vektnc {

class Context;

// "/VIEWID": each record of STATION.DAT as its callsign padded to 9 characters and its name.
void ListStations(Context& ctx);

} // namespace vektnc
