// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// `samapi update`: applies the FCC's daily files (l_am_sun.zip ... l_am_sat.zip, each the
// licences new or changed that day, with all their records) to the callbook, in the order of
// their days, one transaction each.

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace vektnc::samapi {

struct DayApplied {
    std::string file;
    std::string date;
    std::size_t licences = 0; // named in the file
    std::size_t added = 0;
    std::size_t replaced = 0;
    std::size_t removed = 0;
};

// Reads every file first, and applies none unless all are sound: damaged lines, a file of
// another service or one whose day is older than the callbook's newest data (unless `force`)
// refuse the lot, each problem a line to `problem`. Then applies each in its own transaction;
// `applied` tells what each did. False when something was refused or failed: the days applied
// before a failure stay.
bool UpdateUls(const std::vector<std::string>& files, const std::string& dbPath, bool force,
               const std::function<void(const std::string&)>& problem,
               std::vector<DayApplied>& applied);

} // namespace vektnc::samapi
