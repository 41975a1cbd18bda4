// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The actions of the Station ID Options pop-up. Each opens a pop-up of its own, closes it when
// done and leaves the connected station of the status bar as it was.

#include <string>
#include <string_view>

namespace vektnc {

class Context;

void AddStation(Context& ctx);
void DeleteStation(Context& ctx);
void EditStation(Context& ctx);

// A notice in light red for three seconds, in a pop-up just wide enough for it.
void StationNotice(Context& ctx, std::string_view text);
// The notice for STATION.DAT that could not be read or replaced; it is left as it was.
void StationFileNotice(Context& ctx, int error);
// The label in light cyan, then a line typed in `typedColour` that fits the rest of the row.
std::string StationPrompt(Context& ctx, std::string_view label, PcColour typedColour);

} // namespace vektnc
