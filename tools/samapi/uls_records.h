// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Reads the licences of a set of the FCC's ULS amateur licence files, for an import and for an
// update alike.
//
// Fields read (numbered from 1, as in the FCC's public-access data definitions):
//   HD (licence header):  2 unique system identifier, 5 call sign, 6 licence status (A active),
//                         7 radio service code (HA, HV)
//   AM (amateur):         2 unique system identifier, 6 operator class (A E G N P T)
//   EN (entity):          2 unique system identifier, 6 entity type (L the licensee),
//                         8 entity name, 9 first name, 10 middle initial, 11 last name,
//                         16 street address, 17 city, 18 state, 19 ZIP code, 20 PO box
// Records of one licence share the unique system identifier. Only active licences are kept; the
// call sign comes from HD, the operator class from AM, names and address from the licensee's EN
// record (a club's entity name stands in for the last name). A licence of another radio service
// than the amateur one (HA, HV) means the files are not amateur licences.

#include "callbook.h"
#include "uls_sources.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace vektnc::samapi {

struct ImportSummary {
    std::size_t licences = 0;     // active licences written
    std::size_t lines = 0;        // lines read from the three files
    std::size_t damagedLines = 0; // reported and skipped
};

// What the reading hands on.
struct LicenceSink {
    // The identifier of every licence header read, active or not; may be empty.
    std::function<void(std::int64_t id)> named;
    // Each active licence with all it holds; false, with the reason in `error`, ends the
    // reading.
    std::function<bool(const CallbookRecord& record, std::string& error)> write;
    // Before each round after the first (a set larger than a round's licences): the licences
    // that follow may have the callsigns of earlier ones, and are newer.
    std::function<void()> laterRound;
};

// Reads the set, at most `licencesPerRound` licences in memory at once. Every problem goes to
// `problem` as one line, a damaged line as "file:line: reason" (the file as UlsSource::name()
// gives it). False when the set cannot be read (what was handed on so far is then of no use).
bool ReadLicences(const UlsSources& sources, std::size_t licencesPerRound,
                  const std::function<void(const std::string&)>& problem, ImportSummary& summary,
                  const LicenceSink& sink);

} // namespace vektnc::samapi
