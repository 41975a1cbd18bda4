// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// `samapi import`: builds the callbook from the FCC's ULS amateur licence files.
//
// See uls_records.h for what is read. The inputs may be the weekly zip file as the FCC publishes
// it, the folder it was unpacked into, or the three files.

#include "licence_table.h"
#include "uls_records.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace vektnc::samapi {

// Imports from `inputs` (folders or zip files that hold HD.dat, EN.dat and AM.dat, or those
// files named one by one, names matched without regard to case) into a new callbook at `dbPath`,
// which replaces the old one only when the import succeeds. Every problem goes to `problem` as one
// line, a damaged line as "file:line: reason". False when the import failed. At most
// `licencesPerRound` licences are held in memory at once; a larger set is read in rounds.
bool ImportUls(const std::vector<std::string>& inputs, const std::string& dbPath,
               const std::function<void(const std::string&)>& problem, ImportSummary& summary,
               std::size_t licencesPerRound = LicenceTable::DefaultCapacity);

} // namespace vektnc::samapi
