// SPDX-License-Identifier: GPL-2.0-or-later
#include "uls_update.h"

#include "callbook_update.h"
#include "licence_table.h"
#include "uls_records.h"

#include <algorithm>

namespace vektnc::samapi {

namespace {

// Applies daily files to the callbook in two phases. UpdateUls first has readDay load every file
// into a ReadDay in memory, then sorts them by date, checks them against the callbook's newest
// data and hands each Day to CallbookUpdate::apply. Nothing is applied until all the reading and
// checking has passed.
struct ReadDay {
    std::string file;
    Day day;
};

// A daily file read whole (a day is some thousands of licences); false when it is not sound.
bool readDay(const std::string& file, const std::function<void(const std::string&)>& problem,
             ReadDay& read) {
    std::string error;
    // The file is the only input, so it has to supply all three ULS files by itself.
    const auto sources = FindUlsSources({file}, error);
    if (!sources) {
        problem(error);
        return false;
    }
    read.file = file;
    read.day.date = sources->date();
    LicenceSink sink;
    // Holds inactive licences too, so it can be longer than `active`.
    sink.named = [&](std::int64_t id) { read.day.named.push_back(id); };
    sink.write = [&](const CallbookRecord& record, std::string&) {
        read.day.active.emplace_back(record);
        return true;
    };
    ImportSummary summary;
    if (!ReadLicences(*sources, LicenceTable::DefaultCapacity, problem, summary, sink))
        return false;
    // A line skipped would leave its licence as it was, against the day's word.
    if (summary.damagedLines > 0) {
        problem(file + ": " + std::to_string(summary.damagedLines) +
                " damaged lines: the day is not applied");
        return false;
    }
    return true;
}

} // namespace

bool UpdateUls(const std::vector<std::string>& files, const std::string& dbPath, bool force,
               const std::function<void(const std::string&)>& problem,
               std::vector<DayApplied>& applied) {
    applied.clear();
    std::string error;
    // Opened before any file is read, so an unusable callbook is reported without that work.
    const auto update = CallbookUpdate::open(dbPath, error, problem);
    if (!update) {
        problem(error);
        return false;
    }
    std::vector<ReadDay> days(files.size());
    bool sound = true;
    // readDay stands before `&& sound` so that it runs for every file, and one run reports the
    // problems of them all.
    for (std::size_t i = 0; i < files.size(); ++i)
        sound = readDay(files[i], problem, days[i]) && sound;
    if (!sound) return false;
    // Year-first dates sort as text: "2024-09-30" comes before "2024-10-01". Being stable, the
    // sort keeps files of the same day in the order given.
    std::stable_sort(days.begin(), days.end(),
                     [](const ReadDay& a, const ReadDay& b) { return a.day.date < b.day.date; });
    const std::string& newest = update->dates().newest();
    // After the sort the front is the oldest day, so testing it covers the rest. A day equal to
    // the newest passes.
    if (!force && !days.empty() && days.front().day.date < newest) {
        for (const ReadDay& read : days)
            if (read.day.date < newest)
                problem(read.file + ": its data of " + read.day.date +
                        " is older than the callbook's of " + newest +
                        " (--force applies it anyway)");
        return false;
    }
    for (const ReadDay& read : days) {
        DayCounts counts;
        if (!update->apply(read.day, counts, error)) {
            problem(read.file + ": not applied: " + error);
            return false;
        }
        applied.push_back({read.file, read.day.date, read.day.named.size(), counts.added,
                           counts.replaced, counts.removed});
    }
    return true;
}

} // namespace vektnc::samapi
