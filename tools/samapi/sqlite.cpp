// SPDX-License-Identifier: GPL-2.0-or-later
#include "sqlite.h"

#include <fcntl.h>

namespace vektnc::samapi {

namespace {

// SQLite's own open, made unable to block: a FIFO or a device put where the callbook was
// expected is then opened at once (and found to be no database) instead of waiting for a writer.
// For regular files the flag changes nothing.
int openWithoutWaiting(const char* path, int flags, int mode) {
    return open(path, flags | O_NONBLOCK, mode);
}

void makeOpensNonBlocking() {
    static const bool done = [] {
        sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
        return vfs != nullptr && vfs->iVersion >= 3 &&
               vfs->xSetSystemCall(vfs, "open",
                                   reinterpret_cast<sqlite3_syscall_ptr>(openWithoutWaiting)) ==
                   SQLITE_OK;
    }();
    (void)done;
}

} // namespace

Database OpenDatabase(const std::string& path, int flags, std::string& error) {
    makeOpensNonBlocking();
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &raw, flags, nullptr);
    Database db(raw);
    if (rc != SQLITE_OK) {
        error = raw != nullptr ? sqlite3_errmsg(raw) : sqlite3_errstr(rc);
        db.reset();
    }
    return db;
}

Statement Prepare(sqlite3* db, std::string_view sql, std::string& error) {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &raw, nullptr) !=
        SQLITE_OK) {
        error = sqlite3_errmsg(db);
        sqlite3_finalize(raw);
        return nullptr;
    }
    return Statement(raw);
}

bool Execute(sqlite3* db, const char* sql, std::string& error) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
    error = message != nullptr ? message : sqlite3_errmsg(db);
    sqlite3_free(message);
    return false;
}

void BindText(sqlite3_stmt* statement, int index, std::string_view text) {
    // A null pointer would bind NULL; an empty text stays a text.
    sqlite3_bind_text(statement, index, text.data() != nullptr ? text.data() : "",
                      static_cast<int>(text.size()), SQLITE_STATIC);
}

} // namespace vektnc::samapi
