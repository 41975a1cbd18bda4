#include "stations/station_file.h"

#include <cerrno>

namespace vektnc {

std::optional<StationReader> StationReader::Open(int* openError) {
    RecordFile file = RecordFile::OpenForReading(StationFileName, StationRecordSize);
    if (!file.isOpen()) {
        if (openError != nullptr) *openError = file.error();
        return std::nullopt;
    }
    return StationReader(std::move(file));
}

StationReader::StationReader(RecordFile file) : file_(std::move(file)) {
    count_ = file_.Count();
}

bool StationReader::Next(StationRecord& record) {
    if (error_ != 0 || next_ >= count_) return false;
    if (!file_.Read(next_, record.bytes.data())) {
        // A file that shrank while it was read simply ends; anything else is a read error.
        error_ = file_.error();
        return false;
    }
    ++next_;
    return true;
}

namespace {
int CopyChanged(StationReader& reader, RecordFile& scratch, const StationChange& change) {
    StationRecord record;
    while (reader.Next(record)) {
        const std::optional<StationRecord> kept = change(record);
        if (kept && !scratch.Append(kept->bytes.data())) return scratch.error();
    }
    if (reader.failed()) return reader.error();
    return scratch.Sync() ? 0 : scratch.error();
}
} // namespace

int RewriteStations(const StationChange& change) {
    int error = 0;
    std::optional<StationReader> reader = StationReader::Open(&error);
    if (!reader) return error;
    RecordFile scratch = RecordFile::Create(StationScratchFileName, StationRecordSize);
    if (!scratch.isOpen()) return scratch.error();
    error = CopyChanged(*reader, scratch, change);
    if (!scratch.Close() && error == 0) error = scratch.error();
    if (error == 0) error = RenameFile(StationScratchFileName, StationFileName);
    if (error != 0) RemoveFile(StationScratchFileName);
    return error;
}

std::optional<StationRecord> FindStation(std::string_view callsign, int& error) {
    error = 0;
    std::optional<StationReader> reader = StationReader::Open(&error);
    if (!reader) return std::nullopt;
    StationRecord record;
    while (reader->Next(record)) {
        if (record.Callsign() == callsign) return record;
    }
    error = reader->error();
    return std::nullopt;
}

} // namespace vektnc
