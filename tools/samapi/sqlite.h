// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Owning handles for an SQLite connection and its prepared statements.

#include <memory>
#include <sqlite3.h>
#include <string>
#include <string_view>

namespace vektnc::samapi {

struct DatabaseCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Database = std::unique_ptr<sqlite3, DatabaseCloser>;

struct StatementFinaliser {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinaliser>;

// Opens a database with sqlite3_open_v2's flags; nothing, with the reason in `error`, on failure.
// No open of SQLite's waits, whatever kind of file the path names.
Database OpenDatabase(const std::string& path, int flags, std::string& error);
// Nothing, with the reason in `error`, when the SQL does not compile.
Statement Prepare(sqlite3* db, std::string_view sql, std::string& error);
// Runs statements that return no rows; false with the reason in `error`.
bool Execute(sqlite3* db, const char* sql, std::string& error);
// Binds a text that lives until the statement has run.
void BindText(sqlite3_stmt* statement, int index, std::string_view text);

} // namespace vektnc::samapi
