// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The live callbook as `update` changes it: one daily file's licences in one transaction, in the
// file's write-ahead-log mode, so that lookups go on reading the callbook as it was until the
// commit and then read it with the whole day. The callbook's writer's lock is held from the
// open to the end (callbook_lock.h).

#include "callbook.h"
#include "callbook_lock.h"
#include "sqlite.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vektnc::samapi {

// The days of the data a callbook holds (YYYY-MM-DD).
struct CallbookDates {
    std::string weekly;             // of the weekly file it was imported from
    std::vector<std::string> daily; // of the daily files applied since, oldest first
    // The newest of all.
    const std::string& newest() const { return daily.empty() ? weekly : daily.back(); }
};

// The dates of the callbook at `path`; nothing, with the reason, when there is no callbook that
// keeps them.
std::optional<CallbookDates> ReadCallbookDates(const std::string& path, std::string& error);

// A licence as an update holds it until it is applied: the texts in CallbookRecord's order.
struct HeldRecord {
    std::int64_t id = 0;
    std::array<std::string, 10> texts;

    explicit HeldRecord(const CallbookRecord& record);
    CallbookRecord record() const;
};

// One daily file read: its day, every licence it names, and those of them that are active.
struct Day {
    std::string date;
    std::vector<std::int64_t> named;
    std::vector<HeldRecord> active;
};

struct DayCounts {
    std::size_t added = 0;    // licences the callbook did not have
    std::size_t replaced = 0; // licences it had, now as the day has them
    std::size_t removed = 0;  // licences it had that are no longer active
};

class CallbookUpdate {
public:
    // Opens the callbook for updates, after a line to `note` when another import or update is
    // waited for; nothing, with the reason, when it cannot be updated.
    static std::unique_ptr<CallbookUpdate>
    open(const std::string& path, std::string& error,
         const std::function<void(const std::string&)>& note);

    const CallbookDates& dates() const { return dates_; }
    // Applies a day in one transaction: each licence it names replaces what the callbook holds
    // for its identifier, or leaves it when not active; of two active licences with one callsign
    // the newer (higher identifier) stays. The day's date is kept with the others.
    bool apply(const Day& day, DayCounts& counts, std::string& error);

private:
    CallbookUpdate(std::string path, Database db)
        : path_(std::move(path)), lock_(path_), db_(std::move(db)) {}
    bool applyInTransaction(const Day& day, DayCounts& counts, std::string& error);

    std::string path_;
    CallbookLock lock_;
    Database db_;
    CallbookDates dates_;
};

} // namespace vektnc::samapi
