#pragma once
// `samapi import`: builds the callbook from the FCC's ULS amateur licence files.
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
// record (a club's entity name stands in for the last name).

#include "licence_table.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace vektnc::samapi {

struct ImportSummary {
    std::size_t licences = 0;     // active licences written
    std::size_t lines = 0;        // lines read from the three files
    std::size_t damagedLines = 0; // reported and skipped
};

// Imports from `inputs` (folders that hold HD.dat, EN.dat and AM.dat, or those files named
// one by one, names matched without regard to case) into a new callbook at `dbPath`, which
// replaces the old one only when the import succeeds. Every problem goes to `problem` as one
// line, a damaged line as "file:line: reason". False when the import failed. At most
// `licencesPerRound` licences are held in memory at once; a larger set is read in rounds.
bool ImportUls(const std::vector<std::string>& inputs, const std::string& dbPath,
               const std::function<void(const std::string&)>& problem, ImportSummary& summary,
               std::size_t licencesPerRound = LicenceTable::DefaultCapacity);

} // namespace vektnc::samapi
