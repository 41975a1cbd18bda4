// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// `samapi fetch`: keeps the callbook current from the FCC's files. The weekly file
// (complete/l_amat.zip, made early on Sundays) is downloaded and imported when the callbook has
// none or its data is over a week old; then the daily files (daily/l_am_sun.zip ...
// l_am_sat.zip, each the licences of that weekday, made the next morning) of the days since the
// weekly file's are downloaded and those newer than the callbook's data applied, oldest first.
// Files are kept in the cache folder; each is downloaded again only when the server's is newer,
// and a download cut short is resumed.

#include <chrono>
#include <functional>
#include <string>

namespace vektnc::samapi {

struct FetchSettings {
    std::string db;
    std::string baseUrl; // holds complete/ and daily/
    std::string cache;
    bool progress = false; // a progress line while a file comes
};

// Fetches as of `today` (the local day). Every problem and step goes to `say` as a line. False
// when something could not be had or applied; what was applied before stays.
bool Fetch(const FetchSettings& settings, std::chrono::sys_days today,
           const std::function<void(const std::string&)>& say);

// The local day now.
std::chrono::sys_days LocalToday();

} // namespace vektnc::samapi
