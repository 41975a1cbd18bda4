// SPDX-License-Identifier: GPL-2.0-or-later
#include "callbook_reader.h"

#include "reply.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace vektnc::samapi {

namespace {

std::string_view column(sqlite3_stmt* s, int index) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, index));
    return text != nullptr
               ? std::string_view(text, static_cast<std::size_t>(sqlite3_column_bytes(s, index)))
               : std::string_view();
}

int pragmaValue(sqlite3* db, const char* sql) {
    std::string ignored;
    Statement s = Prepare(db, sql, ignored);
    return s && sqlite3_step(s.get()) == SQLITE_ROW ? sqlite3_column_int(s.get(), 0) : -1;
}

} // namespace

// SQLite's handles go before the lock file's: a lookup's are never open without it.
CallbookReader::~CallbookReader() {
    select_.reset();
    db_.reset();
}

Reply CallbookReader::answer(const Request& request) {
    if (request[0] != LookupCommand) return StatusReply(BadRequest);
    if (!lock_) lock_ = std::make_shared<LookupLock>(path_);
    lock_->enter();
    struct Leave {
        LookupLock& lock;
        ~Leave() { lock.leave(); }
    } leave{*lock_};
    if (!readyUnderLock()) return StatusReply(DatabaseUnavailable);
    // Callsigns are stored in upper case; the request keeps the case it was typed in.
    std::string callsign = RequestCallsign(request);
    for (char& c : callsign)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    sqlite3_stmt* s = select_.get();
    BindText(s, 1, callsign);
    const int rc = sqlite3_step(s);
    Reply reply = StatusReply(NotFound);
    if (rc == SQLITE_ROW) {
        reply = RecordReply({column(s, 0), column(s, 1), column(s, 2), column(s, 3), column(s, 4),
                             column(s, 5), column(s, 6), column(s, 7), column(s, 8), column(s, 9)});
    } else if (rc != SQLITE_DONE) {
        reply = StatusReply(DatabaseUnavailable);
        report(false, path_ + ": " + sqlite3_errmsg(db_.get()));
    }
    sqlite3_reset(s);
    return reply;
}

bool CallbookReader::ready() {
    if (!lock_) lock_ = std::make_shared<LookupLock>(path_);
    lock_->enter();
    const bool usable = readyUnderLock();
    lock_->leave();
    return usable;
}

bool CallbookReader::readyUnderLock() {
    struct stat info {};
    if (stat(path_.c_str(), &info) != 0) {
        db_.reset();
        report(false, path_ + ": " + std::strerror(errno) + " (import a callbook first)");
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        db_.reset();
        report(false, path_ + ": not a regular file");
        return false;
    }
    if (db_ && usable_ && info.st_dev == device_ && info.st_ino == inode_) return true;
    select_.reset();
    db_.reset();
    device_ = info.st_dev;
    inode_ = info.st_ino;
    std::string error;
    const bool usable = open(error);
    report(usable, usable ? "serving the callbook " + path_ : path_ + ": " + error);
    if (!usable) {
        select_.reset();
        db_.reset();
    }
    return usable;
}

bool CallbookReader::open(std::string& error) {
    db_ = OpenDatabase(path_, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, error);
    if (!db_) return false;
    // The write-ahead log's rare exclusive moments (its recovery after a writer died) are waited
    // for rather than answered with an error.
    sqlite3_busy_timeout(db_.get(), 2000);
    const int format = pragmaValue(db_.get(), "PRAGMA user_version");
    if (pragmaValue(db_.get(), "PRAGMA application_id") != CallbookApplicationId ||
        format < OldestReadableFormat || format > CallbookFormat) {
        error = "not a callbook made by samapi import";
        return false;
    }
    // The file mapped into memory: a lookup then reads its pages without a system call each.
    if (!Execute(db_.get(), "PRAGMA mmap_size=1073741824", error)) return false;
    select_ = Prepare(db_.get(),
                      "SELECT callsign, class, last_name, first_name, middle_initial, street,"
                      " city, state, zip, service FROM licence WHERE callsign = ?1",
                      error);
    return select_ != nullptr;
}

// Logs changes only, so a missing callbook does not fill the log with a line per lookup.
void CallbookReader::report(bool usable, const std::string& message) {
    if (reported_ && usable == usable_) return;
    reported_ = true;
    usable_ = usable;
    log_(message);
}

} // namespace vektnc::samapi
