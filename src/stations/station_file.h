// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Reading STATION.DAT record by record, and replacing it as a whole.

#include "platform/filesystem/files.h"
#include "stations/station_record.h"

#include <functional>
#include <optional>

namespace vektnc {

inline constexpr const char* StationScratchFileName = "STATION.NEW";

// The whole records of STATION.DAT in file order; a trailing partial record is never read.
class StationReader {
public:
    // Empty when the file cannot be opened; `openError` then tells why.
    static std::optional<StationReader> open(int* openError = nullptr);

    // The next record; false at the end of the file or when a read fails (failed()).
    bool next(StationRecord& record);
    bool failed() const { return error_ != 0; }
    int error() const { return error_; }

private:
    explicit StationReader(RecordFile file);

    RecordFile file_;
    std::size_t count_ = 0;
    std::size_t next_ = 0;
    int error_ = 0;
};

// What becomes of one record in a rewrite: the record to keep (changed or not), or nothing to
// drop it.
using StationChange = std::function<std::optional<StationRecord>(const StationRecord&)>;

// Writes the records that `change` keeps to STATION.NEW and puts it over STATION.DAT in one
// step. 0 when done; otherwise the error number (ENOENT: STATION.DAT does not exist), and then
// STATION.DAT is as it was and STATION.NEW is gone.
int RewriteStations(const StationChange& change);

// The first record with this callsign. `error` is 0 when the file was read (whether or not the
// callsign was found), else the error number (ENOENT: STATION.DAT does not exist).
std::optional<StationRecord> FindStation(std::string_view callsign, int& error);

} // namespace vektnc
