// SPDX-License-Identifier: GPL-2.0-or-later
#include "fetch.h"

#include "callbook_update.h"
#include "http_download.h"
#include "uls_import.h"
#include "uls_sources.h"
#include "uls_update.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace vektnc::samapi {

namespace {

using std::chrono::days;
using std::chrono::sys_days;

// The weekly file is older than this: a newer one is fetched.
constexpr days WeeklyAge{7};

// Reads a day such as 2027-01-05. `day` is written only when the calendar has it: 2027-02-30 scans
// as three numbers, but ok() refuses it.
bool parseDay(const std::string& text, sys_days& day) {
    int y = 0;
    unsigned m = 0, d = 0;
    if (std::sscanf(text.c_str(), "%d-%u-%u", &y, &m, &d) != 3) return false;
    const std::chrono::year_month_day ymd{std::chrono::year(y), std::chrono::month(m),
                                          std::chrono::day(d)};
    if (!ymd.ok()) return false;
    day = sys_days(ymd);
    return true;
}

// The daily file of a weekday: l_am_sun.zip ... l_am_sat.zip.
std::string dailyName(sys_days day) {
    static constexpr const char* Names[] = {"sun", "mon", "tue", "wed", "thu", "fri", "sat"};
    // c_encoding() counts from Sunday as 0, the order of Names.
    return std::string("l_am_") + Names[std::chrono::weekday(day).c_encoding()] + ".zip";
}

bool makeFolders(const std::string& folder, std::string& error) {
    std::string made;
    for (std::size_t at = 0; at != std::string::npos;) {
        // Searching from at + 1 passes over a leading slash. For /var/cache/x, `made` is /var,
        // then /var/cache, then, when no slash is left, the whole path, which ends the loop.
        at = folder.find('/', at + 1);
        made = folder.substr(0, at);
        if (made.empty()) continue;
        // A folder that exists already is fine, but a plain file in the way gives EEXIST as well;
        // the stat after the loop tells the two apart for the last name.
        if (mkdir(made.c_str(), 0700) != 0 && errno != EEXIST) {
            error = made + ": " + std::strerror(errno);
            return false;
        }
    }
    struct stat info {};
    if (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        error = folder + ": not a folder";
        return false;
    }
    return true;
}

// The file downloaded into the cache; false, said, when it could not be had.
bool download(const FetchSettings& settings, const std::string& path, const std::string& name,
              const std::function<void(const std::string&)>& say, std::string& file) {
    file = settings.cache + "/" + name;
    const DownloadResult result =
        Download(settings.baseUrl + "/" + path + "/" + name, file, settings.progress);
    // Unchanged counts as success too: `file` then names the copy already in the cache.
    if (result.kind == DownloadResult::Failed) {
        say(result.error);
        return false;
    }
    if (result.kind == DownloadResult::Unchanged) say(name + ": the cached file is current");
    return true;
}

// The day of a downloaded file's data; empty, said, when it is no usable set, which is then
// thrown away (kept, it would be taken for current until the server's changed).
std::string dayOf(const std::string& file, const std::function<void(const std::string&)>& say) {
    std::string error;
    const auto sources = FindUlsSources({file}, error);
    if (!sources) {
        say(error);
        unlink(file.c_str());
        return {};
    }
    return sources->date();
}

} // namespace

// The result holds the day of the local calendar, not that of UTC: late in the evening of the 5th
// in New York it is the 5th, though UTC has the 6th. tm_year counts from 1900 and tm_mon from 0.
sys_days LocalToday() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return sys_days(std::chrono::year_month_day{std::chrono::year(local.tm_year + 1900),
                                                std::chrono::month(local.tm_mon + 1),
                                                std::chrono::day(local.tm_mday)});
}

bool Fetch(const FetchSettings& settings, sys_days today,
           const std::function<void(const std::string&)>& say) {
    std::string error;
    if (!makeFolders(settings.cache, error)) {
        say(error);
        return false;
    }
    // A callbook whose dates cannot be read is no error at this point: it leads to the weekly
    // import.
    std::string ignored;
    auto dates = ReadCallbookDates(settings.db, ignored);
    sys_days weekly{};
    // parseDay has to come before the comparison, as it fills `weekly`. Data of Sunday 3 January
    // 2027 will do up to the 10th; on the 11th the weekly file is asked for again.
    if (!dates || !parseDay(dates->weekly, weekly) || weekly + WeeklyAge < today) {
        std::string file;
        if (!download(settings, "complete", "l_amat.zip", say, file)) return false;
        const std::string day = dayOf(file, say);
        if (day.empty()) return false;
        // The days are compared as text, which works because the year comes first. When the server
        // has nothing newer, the import is left out and the daily files are still tried on the
        // data at hand.
        if (dates && day <= dates->weekly) {
            say("l_amat.zip: of " + day + ", no newer than the callbook's weekly data");
        } else {
            ImportSummary summary;
            if (!ImportUls({file}, settings.db, say, summary)) return false;
            say("imported l_amat.zip of " + day + ": " + std::to_string(summary.licences) +
                " active licences");
        }
        // Read again because an import changes the dates, and the daily files are chosen by the
        // new ones.
        dates = ReadCallbookDates(settings.db, error);
        if (!dates || !parseDay(dates->weekly, weekly)) {
            say(error);
            return false;
        }
    }
    // The daily files of the days since the weekly file's, up to yesterday, and of them those
    // newer than what the callbook holds.
    std::vector<std::string> newer;
    // Turns false at the first daily file that cannot be had. The files gathered before it are
    // still applied, but Fetch then returns false.
    bool complete = true;
    // At most seven days, so no weekday's name comes up twice. With weekly data of Sunday 3
    // January and today Wednesday the 6th, the files are those of sun, mon and tue.
    for (sys_days day = weekly; day < today && day < weekly + WeeklyAge; day += days{1}) {
        std::string file;
        if (!download(settings, "daily", dailyName(day), say, file)) {
            complete = false;
            break; // a later day applied before this one would be undone by it
        }
        // The date of the data decides, not the weekday in the name: a file the server has not
        // replaced yet is still that of a week before.
        const std::string date = dayOf(file, say);
        if (date.empty()) {
            complete = false;
            break;
        }
        const bool applied =
            std::find(dates->daily.begin(), dates->daily.end(), date) != dates->daily.end();
        // A date equal to newest() passes; the search in `daily` then tells whether that file has
        // gone in already.
        if (date >= dates->newest() && !applied) newer.push_back(file);
    }
    if (newer.empty()) {
        say("the callbook holds the data of " + dates->newest() +
            (complete ? ": nothing newer to apply" : ""));
        return complete;
    }
    std::vector<DayApplied> applied;
    const bool ok = UpdateUls(newer, settings.db, false, say, applied);
    // The days listed in `applied` are told even when UpdateUls failed.
    for (const DayApplied& day : applied)
        say("applied " + day.file.substr(day.file.rfind('/') + 1) + " of " + day.date + ": " +
            std::to_string(day.added) + " added, " + std::to_string(day.replaced) + " replaced, " +
            std::to_string(day.removed) + " removed");
    return ok && complete;
}

} // namespace vektnc::samapi
