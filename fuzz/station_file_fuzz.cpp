// SPDX-License-Identifier: GPL-2.0-or-later
// STATION.DAT as any bytes. Oracles: the reader gives exactly the whole 21-byte records of the
// file, in order, and never fails on them; a record's name and callsign are its length-prefixed
// fields cut to 10 and 9 characters, and making a record of them gives them back; finding a
// callsign gives the first record that has it; a rewrite that keeps every record leaves the
// whole records byte for byte and no STATION.NEW, and one that drops and changes records
// leaves exactly the records it kept.

#include "fuzz_check.h"
#include "stations/station_file.h"

#include <cerrno>
#include <filesystem>

using namespace vektnc;

namespace {

std::vector<StationRecord> recordsOf(std::string_view file) {
    std::vector<StationRecord> records;
    for (std::size_t at = 0; at + StationRecordSize <= file.size(); at += StationRecordSize) {
        StationRecord r;
        std::copy_n(file.begin() + static_cast<std::ptrdiff_t>(at), StationRecordSize,
                    r.bytes.begin());
        records.push_back(r);
    }
    return records;
}

std::string bytesOf(const std::vector<StationRecord>& records) {
    std::string bytes;
    for (const StationRecord& r : records) bytes.append(r.bytes.begin(), r.bytes.end());
    return bytes;
}

std::string fieldOf(const StationRecord& r, std::size_t offset, std::size_t max) {
    return std::string(reinterpret_cast<const char*>(r.bytes.data()) + offset + 1,
                       std::min<std::size_t>(r.bytes[offset], max));
}

bool scratchLeft() {
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
        if (entry.path().filename() != StationFileName) return true;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::EnterEmptyScratchDirectory();
    const std::string_view file = fuzz::BytesOf(data, size);
    fuzz::WriteFile(StationFileName, file);
    const std::vector<StationRecord> expected = recordsOf(file);

    int openError = 0;
    std::optional<StationReader> reader = StationReader::open(&openError);
    FUZZ_CHECK(reader.has_value(), "STATION.DAT does not open", std::to_string(openError));
    std::vector<StationRecord> read;
    for (StationRecord r; reader->next(r);) read.push_back(r);
    FUZZ_CHECK(!reader->failed(), "reading the records fails", std::to_string(reader->error()));
    FUZZ_CHECK(bytesOf(read) == bytesOf(expected),
               "the records read are not the file's whole records", fuzz::Escaped(file));
    reader.reset();

    for (const StationRecord& r : read) {
        const std::string name = r.name(), callsign = r.callsign();
        FUZZ_CHECK(name == fieldOf(r, 0, 10) && callsign == fieldOf(r, 11, 9),
                   "a record's name or callsign is not its field", fuzz::Escaped(bytesOf({r})));
        const StationRecord made = StationRecord::make(name, callsign);
        FUZZ_CHECK(made.name() == name && made.callsign() == callsign,
                   "a record made of a name and callsign gives them back otherwise");
    }

    // The callsign of the middle record (or one no record has) is found at its first record.
    const std::string wanted = read.empty() ? "N0NE" : read[read.size() / 2].callsign();
    int findError = -1;
    const std::optional<StationRecord> found = FindStation(wanted, findError);
    FUZZ_CHECK(findError == 0, "finding a station fails", std::to_string(findError));
    const auto first = std::find_if(read.begin(), read.end(),
                                    [&](const StationRecord& r) { return r.callsign() == wanted; });
    FUZZ_CHECK(found.has_value() == (first != read.end()) &&
                   (!found || found->bytes == first->bytes),
               "finding a callsign gives another record than its first", fuzz::Escaped(wanted));

    FUZZ_CHECK(RewriteStations([](const StationRecord& r) { return r; }) == 0,
               "a rewrite that keeps every record fails");
    FUZZ_CHECK(fuzz::ReadFile(StationFileName) == bytesOf(expected),
               "a rewrite that keeps every record changes them", fuzz::Escaped(file));
    FUZZ_CHECK(!scratchLeft(), "a rewrite leaves a file behind");

    // Drops every record whose callsign starts with the first record's first byte, and renames
    // the others.
    const char dropMark = read.empty() ? 'A' : static_cast<char>(read[0].bytes[12]);
    const auto change = [&](const StationRecord& r) -> std::optional<StationRecord> {
        const std::string callsign = r.callsign();
        if (!callsign.empty() && callsign[0] == dropMark) return std::nullopt;
        return StationRecord::make("RENAMED" + r.name(), callsign);
    };
    std::vector<StationRecord> kept;
    for (const StationRecord& r : read) {
        if (const std::optional<StationRecord> k = change(r)) kept.push_back(*k);
    }
    FUZZ_CHECK(RewriteStations(change) == 0, "a rewrite that drops and changes records fails");
    FUZZ_CHECK(fuzz::ReadFile(StationFileName) == bytesOf(kept),
               "a rewrite that drops and changes records leaves other records",
               fuzz::Escaped(file));
    FUZZ_CHECK(!scratchLeft(), "a rewrite leaves a file behind");
    return 0;
}
