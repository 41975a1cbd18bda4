// SPDX-License-Identifier: GPL-2.0-or-later
#include "default_file.h"

#include <array>

namespace vektnc::mkautocmd {

namespace {
// Builds the text of the default autocommand file in memory from a fixed list of lines. The marker
// stands at index 0 and again at index 11, with ten commands after each.
constexpr std::string_view Marker =
    "*** Place All Your ENDING Auto Commands After This Line ***  (Max 10)";
// Ends the beacon text: a monitoring terminal of this kind knows the station by it.
constexpr char BeaconMarker = '\xF0';
} // namespace

std::string DefaultFileContents() {
    const std::string version(VersionText);
    // With fewer than 22 initialisers this still compiles and fills the end with empty strings.
    const std::array<std::string, 22> lines{
        std::string(Marker),
        "MONITOR ON",
        "ECHO OFF",
        "CMSG ON",
        "CTEXT << VEK Term " + version + " >>  I'll be with you in a moment.",
        "BEACON 10",
        "BTEXT << KORVAN Terminal " + version + " ONLINE >> " + BeaconMarker,
        "USERS 1",
        "RING ON",
        "MRESP OFF",
        "MCOM OFF",
        std::string(Marker),
        "MONITOR OFF",
        "ECHO ON",
        "CMSG PBBS",
        "CT I'm not here,  please leave me a message in my mailbox.",
        "BEACON 0",
        "BTEXT %",
        "RING OFF",
        "MCOM ON",
        "MRESP ON",
        "",
    };
    std::string contents;
    // The empty last string still adds its own CR LF.
    for (const std::string& line : lines) contents += line + "\r\n";
    return contents;
}

} // namespace vektnc::mkautocmd
