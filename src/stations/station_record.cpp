// SPDX-License-Identifier: GPL-2.0-or-later
#include "stations/station_record.h"

#include <algorithm>

namespace vektnc {

namespace {
// Packs a name and a callsign into one 21-byte record and reads them back, with the same offsets
// used both ways. The name's length byte is at 0 and its text at 1-10; the callsign's are at 11
// and 12-20, which fills the record exactly.
constexpr std::size_t NameOffset = 0, NameMax = 10;
constexpr std::size_t CallsignOffset = 11, CallsignMax = 9;

std::string field(const std::array<std::uint8_t, StationRecordSize>& bytes, std::size_t offset,
                  std::size_t max) {
    // The stored length may exceed the field: a name byte of 200 is read as 10, so the copy stays
    // inside the array.
    const std::size_t length = std::min<std::size_t>(bytes[offset], max);
    return std::string(reinterpret_cast<const char*>(bytes.data()) + offset + 1, length);
}

void store(std::array<std::uint8_t, StationRecordSize>& bytes, std::size_t offset, std::size_t max,
           std::string_view text) {
    const std::size_t length = std::min(text.size(), max);
    // Bytes past the text are left as they were, which is 0 in a record fresh from make.
    bytes[offset] = static_cast<std::uint8_t>(length);
    std::copy_n(text.begin(), length, bytes.begin() + static_cast<std::ptrdiff_t>(offset + 1));
}
} // namespace

std::string StationRecord::name() const {
    return field(bytes, NameOffset, NameMax);
}

std::string StationRecord::callsign() const {
    return field(bytes, CallsignOffset, CallsignMax);
}

StationRecord StationRecord::make(std::string_view name, std::string_view callsign) {
    StationRecord record;
    store(record.bytes, NameOffset, NameMax, name);
    store(record.bytes, CallsignOffset, CallsignMax, callsign);
    return record;
}

} // namespace vektnc
