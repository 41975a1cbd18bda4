// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The callbook database: one row per active licence, keyed by its unique system identifier and
// found by its callsign in upper case; beside it the dates of the data it holds.

#include <cstdint>
#include <string_view>

namespace vektnc::samapi {

// One licence as stored; the texts are whole (a reply cuts them to its slots).
struct CallbookRecord {
    std::string_view callsign;
    std::string_view operatorClass; // A, E, G, N, P or T; empty for a club station
    std::string_view lastName;      // a club's or organisation's name when it has no person's name
    std::string_view firstName;
    std::string_view middleInitial;
    std::string_view street;
    std::string_view city;
    std::string_view state;
    std::string_view zip;
    std::string_view serviceCode; // HA or HV
    std::int64_t id = 0;          // the licence's unique system identifier
};

// How a new callbook is made: the connection's settings (nothing to protect in a file that is
// thrown away on failure: no journal, no syncs until the end, where the whole file is written
// to the disk before the rename), its tables, the insert of a row, and the index built once
// over all rows at the end (much faster than keeping it while adding). The finished file is
// left in write-ahead-log mode, so that an update changes it while lookups go on.
constexpr const char* CallbookSettings = "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;"
                                         "PRAGMA locking_mode=EXCLUSIVE; PRAGMA cache_size=-16384;";
constexpr const char* CallbookTable =
    "CREATE TABLE licence(id INTEGER PRIMARY KEY, callsign TEXT NOT NULL, class TEXT NOT NULL, "
    "last_name TEXT NOT NULL,"
    " first_name TEXT NOT NULL, middle_initial TEXT NOT NULL, street TEXT NOT NULL,"
    " city TEXT NOT NULL, state TEXT NOT NULL, zip TEXT NOT NULL, service TEXT NOT NULL);"
    // The date (YYYY-MM-DD) of the weekly file's data, and of every daily file applied since.
    "CREATE TABLE applied(kind TEXT NOT NULL, date TEXT NOT NULL, PRIMARY KEY(kind, date))"
    " WITHOUT ROWID;";
constexpr const char* CallbookInsert =
    "INSERT INTO licence VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11)";
constexpr const char* CallbookRecordDate = "INSERT OR IGNORE INTO applied VALUES (?1, ?2)";
constexpr const char* WeeklyData = "weekly";
constexpr const char* DailyData = "daily";
constexpr const char* CallbookIndex = "CREATE UNIQUE INDEX licence_callsign ON licence(callsign);";
// The same index over rows that may still repeat a callsign (an import in rounds), which are then
// removed through it; the unique index is then built in its place, so that every callbook is
// alike.
constexpr const char* CallbookIndexOverRepeats =
    "CREATE INDEX licence_callsign ON licence(callsign);";

// Marks a file as a callbook of this program and of this layout.
constexpr int CallbookApplicationId = 0x56454B43; // "VEKC"
// Format 2 added the identifier and the dates; the lookups read format 1 as well.
constexpr int CallbookFormat = 2;
constexpr int OldestReadableFormat = 1;

} // namespace vektnc::samapi
