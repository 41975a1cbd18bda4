// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// STATION.DAT: records of 21 bytes, no header. Each is a length-prefixed name of at most 10
// characters and a length-prefixed callsign of at most 9, upper case.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace vektnc {

inline constexpr const char* StationFileName = "STATION.DAT";
inline constexpr std::size_t StationRecordSize = 21;

struct StationRecord {
    std::array<std::uint8_t, StationRecordSize> bytes{};

    std::string name() const;
    std::string callsign() const;
    // Stores the texts cut to 10 and 9 characters.
    static StationRecord make(std::string_view name, std::string_view callsign);
};
static_assert(sizeof(StationRecord) == StationRecordSize);

} // namespace vektnc
