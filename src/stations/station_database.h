// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

namespace vektnc {

class Context;

// Names the connected station from STATION.DAT on row 3 of the status area.
void LookupStation(Context& ctx);
// F2: Add, Delete and Edit stations.
void StationIdOptions(Context& ctx);

} // namespace vektnc
