// SPDX-License-Identifier: GPL-2.0-or-later
#include "callbook_update.h"

#include <algorithm>
#include <sys/stat.h>
#include <unordered_set>

namespace vektnc::samapi {

namespace {

// Opens an existing callbook and writes daily files into it. Both ways in go through openCallbook,
// which refuses a file that is not a callbook of the current format and reads the dates it holds.
// CallbookUpdate::open runs it twice, before and after taking the writer's lock, and keeps what
// the second run gives. apply then wraps applyInTransaction in one transaction and changes the
// dates in memory after the commit, so that they stay in step with the file.
int pragmaValue(sqlite3* db, const char* sql) {
    std::string ignored;
    Statement s = Prepare(db, sql, ignored);
    return s && sqlite3_step(s.get()) == SQLITE_ROW ? sqlite3_column_int(s.get(), 0) : -1;
}

// Copies the text, as SQLite's pointer does not outlive the next step or reset; a NULL column
// reads as empty.
std::string textOf(sqlite3_stmt* s, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
    return text != nullptr
               ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(s, column)))
               : std::string();
}

// The callbook opened and checked to be one that keeps its dates; the dates read.
Database openCallbook(const std::string& path, int flags, CallbookDates& dates,
                      std::string& error) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) {
        error = path + ": no callbook (import the weekly file first)";
        return nullptr;
    }
    if (!S_ISREG(info.st_mode)) {
        error = path + ": not a regular file";
        return nullptr;
    }
    Database db = OpenDatabase(path, flags, error);
    if (!db) {
        error = path + ": " + error;
        return nullptr;
    }
    sqlite3_busy_timeout(db.get(), 5000);
    if (pragmaValue(db.get(), "PRAGMA application_id") != CallbookApplicationId) {
        error = path + ": not a callbook made by samapi import";
        return nullptr;
    }
    // An exact match, where lookups accept a range of formats: an update finds licences by
    // identifier and records its day among the applied dates.
    if (pragmaValue(db.get(), "PRAGMA user_version") != CallbookFormat) {
        error = path + ": made by an older samapi, without the licences' identifiers and dates "
                       "(import the weekly file again)";
        return nullptr;
    }
    // YYYY-MM-DD sorts as text in day order, so `daily` comes out sorted, as newest() and the
    // binary search in apply() need.
    Statement select = Prepare(db.get(), "SELECT kind, date FROM applied ORDER BY date", error);
    if (!select) {
        error = path + ": " + error;
        return nullptr;
    }
    // CallbookUpdate::open passes the same `dates` twice; without the clearing, the second reading
    // would append to the first one's days.
    dates = CallbookDates{};
    while (sqlite3_step(select.get()) == SQLITE_ROW) {
        const std::string kind = textOf(select.get(), 0);
        (kind == WeeklyData ? dates.weekly : dates.daily.emplace_back()) = textOf(select.get(), 1);
    }
    return db;
}

bool step(sqlite3* db, sqlite3_stmt* statement, std::string& error) {
    const int rc = sqlite3_step(statement);
    const bool ok = rc == SQLITE_DONE || rc == SQLITE_ROW;
    if (!ok) error = sqlite3_errmsg(db);
    return ok;
}

} // namespace

std::optional<CallbookDates> ReadCallbookDates(const std::string& path, std::string& error) {
    CallbookDates dates;
    if (!openCallbook(path, SQLITE_OPEN_READONLY, dates, error)) return std::nullopt;
    return dates;
}

// The order matters beyond record(): applyInTransaction takes texts[0] as the callsign and binds
// the ten texts by position.
HeldRecord::HeldRecord(const CallbookRecord& r)
    : id(r.id), texts{std::string(r.callsign),      std::string(r.operatorClass),
                      std::string(r.lastName),      std::string(r.firstName),
                      std::string(r.middleInitial), std::string(r.street),
                      std::string(r.city),          std::string(r.state),
                      std::string(r.zip),           std::string(r.serviceCode)} {}

CallbookRecord HeldRecord::record() const {
    return {texts[0], texts[1], texts[2], texts[3], texts[4], texts[5],
            texts[6], texts[7], texts[8], texts[9], id};
}

std::unique_ptr<CallbookUpdate>
CallbookUpdate::open(const std::string& path, std::string& error,
                     const std::function<void(const std::string&)>& note) {
    CallbookDates dates;
    // Checked before waiting, so that a file that is no callbook is said at once.
    if (!openCallbook(path, SQLITE_OPEN_READONLY, dates, error)) return nullptr;
    // An early return below destroys the update and its lock with it. db_ is declared after lock_,
    // so it is closed before the lock goes.
    std::unique_ptr<CallbookUpdate> update(new CallbookUpdate(path, nullptr));
    if (!update->lock_.usable()) {
        error = update->lock_.error();
        return nullptr;
    }
    if (!update->lock_.tryToWrite()) {
        note("waiting for another import or update of " + path);
        if (!update->lock_.waitToWrite()) {
            error = update->lock_.error();
            return nullptr;
        }
    }
    // Opened once the lock is held: an import may have put a new callbook in place meanwhile.
    update->db_ = openCallbook(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, dates, error);
    // synchronous belongs to the connection, not the file, so it is set at each opening; FULL
    // syncs the log at every commit.
    if (!update->db_ ||
        !Execute(update->db_.get(), "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;", error))
        return nullptr;
    update->dates_ = std::move(dates);
    return update;
}

bool CallbookUpdate::apply(const Day& day, DayCounts& counts, std::string& error) {
    counts = DayCounts{};
    // IMMEDIATE takes SQLite's write lock here, so a busy database fails before any row is
    // touched.
    if (!Execute(db_.get(), "BEGIN IMMEDIATE;", error)) {
        error = path_ + ": " + error;
        return false;
    }
    if (!applyInTransaction(day, counts, error) || !Execute(db_.get(), "COMMIT;", error)) {
        // A failed COMMIT can leave the transaction open, which would make the next BEGIN fail.
        // The rollback's own error is dropped to keep the first one.
        std::string ignored;
        Execute(db_.get(), "ROLLBACK;", ignored);
        error = path_ + ": " + error;
        counts = DayCounts{};
        return false;
    }
    // A day applied again is not listed twice, and one applied late is sorted in: 03-05 after
    // 03-04 and 03-06 goes between them, and newest() stays 03-06.
    if (!std::binary_search(dates_.daily.begin(), dates_.daily.end(), day.date)) {
        dates_.daily.push_back(day.date);
        std::sort(dates_.daily.begin(), dates_.daily.end());
    }
    return true;
}

bool CallbookUpdate::applyInTransaction(const Day& day, DayCounts& counts, std::string& error) {
    sqlite3* const db = db_.get();
    Statement remove = Prepare(db, "DELETE FROM licence WHERE id = ?1", error);
    Statement holder = Prepare(db, "SELECT id FROM licence WHERE callsign = ?1", error);
    Statement insert = Prepare(db, CallbookInsert, error);
    Statement dated = Prepare(db, CallbookRecordDate, error);
    if (!remove || !holder || !insert || !dated) return false;
    const auto removeId = [&](std::int64_t id, bool& removed) {
        sqlite3_bind_int64(remove.get(), 1, id);
        const bool ok = step(db, remove.get(), error);
        // A DELETE that matches no row succeeds with zero changes, which is how an identifier new
        // to the callbook is told from one it had.
        removed = ok && sqlite3_changes(db) > 0;
        sqlite3_reset(remove.get());
        return ok;
    };
    std::unordered_set<std::int64_t> held; // the day's licences the callbook had
    // All named licences go before any is inserted, so a callsign passing between two of them is
    // already free, and no old row has the identifier of a new one.
    for (const std::int64_t id : day.named) {
        bool removed = false;
        if (!removeId(id, removed)) return false;
        if (removed) held.insert(id);
    }
    for (const HeldRecord& licence : day.active) {
        BindText(holder.get(), 1, licence.texts[0]);
        const int found = sqlite3_step(holder.get());
        const std::int64_t other = found == SQLITE_ROW ? sqlite3_column_int64(holder.get(), 0) : 0;
        // The identifier is copied out first, since the reset ends the row; the query is then no
        // longer open while rows are deleted and inserted.
        sqlite3_reset(holder.get());
        if (found != SQLITE_ROW && found != SQLITE_DONE) {
            error = sqlite3_errmsg(db);
            return false;
        }
        if (found == SQLITE_ROW) {
            // With 7 holding the callsign, an active 12 removes 7 and goes in; with 15 holding it,
            // 12 is skipped and, if the callbook had it, stays in `held` and counts as removed.
            if (other > licence.id) continue; // a newer licence has the callsign
            bool removed = false;
            if (!removeId(other, removed)) return false;
        }
        sqlite3_bind_int64(insert.get(), 1, licence.id);
        for (int column = 0; column < 10; ++column)
            BindText(insert.get(), column + 2, licence.texts[static_cast<std::size_t>(column)]);
        const bool ok = step(db, insert.get(), error);
        sqlite3_reset(insert.get());
        if (!ok) return false;
        // Erasing leaves in `held` just the licences not put back. If the callbook had 3 and 4 and
        // the day names 3, 4 and 5 with 3 and 5 active, then 3 is replaced, 5 added and 4 removed.
        ++(held.erase(licence.id) > 0 ? counts.replaced : counts.added);
    }
    counts.removed = held.size();
    // Written in the same transaction as the licences, so the callbook cannot list a day whose
    // changes it lacks.
    BindText(dated.get(), 1, DailyData);
    BindText(dated.get(), 2, day.date);
    return step(db, dated.get(), error);
}

} // namespace vektnc::samapi
