// SPDX-License-Identifier: GPL-2.0-or-later
#include "stations/station_file.h"

#include <cerrno>

namespace vektnc {

std::optional<StationReader> StationReader::open(int* openError) {
    RecordFile file = RecordFile::openForReading(StationFileName, StationRecordSize);
    if (!file.isOpen()) {
        if (openError != nullptr) *openError = file.error();
        return std::nullopt;
    }
    return StationReader(std::move(file));
}

// The count is taken once, at opening, so records appended while the reader is in use are not
// seen.
StationReader::StationReader(RecordFile file) : file_(std::move(file)) {
    count_ = file_.count();
}

// With a count of 3, three calls deliver records 0, 1 and 2 and the fourth returns false with the
// error still 0. After a read error each further call returns false as well.
bool StationReader::next(StationRecord& record) {
    if (error_ != 0 || next_ >= count_) return false;
    if (!file_.read(next_, record.bytes.data())) {
        // A file that shrank while it was read simply ends; anything else is a read error.
        error_ = file_.error();
        return false;
    }
    ++next_;
    return true;
}

namespace {
// Returns 0 only when the reader came to its end without an error and the copy was synced; a
// dropped record is just not appended.
int copyChanged(StationReader& reader, RecordFile& scratch, const StationChange& change) {
    StationRecord record;
    while (reader.next(record)) {
        const std::optional<StationRecord> kept = change(record);
        if (kept && !scratch.append(kept->bytes.data())) return scratch.error();
    }
    if (reader.failed()) return reader.error();
    return scratch.sync() ? 0 : scratch.error();
}
} // namespace

int RewriteStations(const StationChange& change) {
    int error = 0;
    std::optional<StationReader> reader = StationReader::open(&error);
    if (!reader) return error;
    RecordFile scratch = RecordFile::create(StationScratchFileName, StationRecordSize);
    if (!scratch.isOpen()) return scratch.error();
    error = copyChanged(*reader, scratch, change);
    // The first error is the one reported; a failed close counts only if the copying went well.
    if (!scratch.close() && error == 0) error = scratch.error();
    if (error == 0) {
        // The mode is carried over before the rename, so the file already has it when it takes the
        // name STATION.DAT.
        KeepFileMode(StationFileName, StationScratchFileName);
        error = RenameFile(StationScratchFileName, StationFileName);
    }
    // This also covers a failed rename, so no half-finished scratch file stays behind.
    if (error != 0) RemoveFile(StationScratchFileName);
    return error;
}

std::optional<StationRecord> FindStation(std::string_view callsign, int& error) {
    error = 0;
    std::optional<StationReader> reader = StationReader::open(&error);
    if (!reader) return std::nullopt;
    StationRecord record;
    while (reader->next(record)) {
        if (record.callsign() == callsign) return record;
    }
    // At the end of the file this is 0, which tells the caller that the callsign is absent and not
    // that reading broke off.
    error = reader->error();
    return std::nullopt;
}

} // namespace vektnc
