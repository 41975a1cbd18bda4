// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// STATION.DAT records as bytes, built by hand so that the tests do not lean on the code under
// test: length and name padded to 10, length and callsign padded to 9.

#include <string>

namespace vektnc {

inline std::string StationBytes(const std::string& name, const std::string& callsign,
                                char padding = '\0') {
    std::string record(1, static_cast<char>(name.size()));
    record += name + std::string(10 - name.size(), padding);
    record += static_cast<char>(callsign.size());
    record += callsign + std::string(9 - callsign.size(), padding);
    return record;
}

} // namespace vektnc
