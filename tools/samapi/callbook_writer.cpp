// SPDX-License-Identifier: GPL-2.0-or-later
#include "callbook_writer.h"

#include "descriptor.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace vektnc::samapi {

namespace {

std::string parentOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// mkdir -p, new folders private to the user.
bool createFolders(const std::string& folder, std::string& error) {
    struct stat info {};
    if (stat(folder.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode)) return true;
        error = folder + ": not a folder";
        return false;
    }
    if (folder != parentOf(folder) && !createFolders(parentOf(folder), error)) return false;
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        error = folder + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

bool syncPath(const std::string& path, int flags, std::string& error) {
    const Descriptor fd(open(path.c_str(), flags | O_CLOEXEC));
    if (!fd || fsync(fd.get()) != 0) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

// The temporary file of the import in progress, removed when a signal ends the program.
char signalledTemporary[4096];

void removeTemporaryAndEnd(int signal) {
    unlink(signalledTemporary);
    std::signal(signal, SIG_DFL);
    raise(signal);
}

// SIGPIPE too: `samapi import ... | head` ends the import once head has ended.
constexpr int EndSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

constexpr std::string_view TemporaryMark = ".import-";
constexpr std::size_t TemporaryTail = 6; // mkstemp's XXXXXX

// An import holds a lock on its temporary file for as long as it runs; the kernel drops the
// lock however the import ends, a kill -9 included.
bool lockTemporary(int fd) {
    return flock(fd, LOCK_EX | LOCK_NB) == 0;
}

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Removes the temporary files that imports into `path` left when they were killed: those of its
// name whose lock no live import holds. Another import's file in progress stays.
void removeAbandoned(const std::string& path) {
    const std::string folder = parentOf(path);
    const auto slash = path.rfind('/');
    const std::string prefix =
        (slash == std::string::npos ? path : path.substr(slash + 1)) + std::string(TemporaryMark);
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.c_str()), closedir);
    if (!dir) return;
    while (const dirent* entry = readdir(dir.get())) {
        const std::string_view name = entry->d_name;
        if (!name.starts_with(prefix) || name.size() != prefix.size() + TemporaryTail) continue;
        const std::string file = folder + "/" + std::string(name);
        const Descriptor fd(open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
        struct stat opened {
        }, named{};
        if (!fd || fstat(fd.get(), &opened) != 0 || !S_ISREG(opened.st_mode) ||
            opened.st_uid != geteuid() || !lockTemporary(fd.get()))
            continue;
        // Removed only while it is still the file locked, which no new import can then take.
        if (lstat(file.c_str(), &named) == 0 && sameFile(opened, named)) unlink(file.c_str());
    }
}

// A new temporary file beside `path`, locked, its name in `temporary`.
Descriptor createTemporary(const std::string& path, std::string& temporary, std::string& error) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = path + std::string(TemporaryMark) + std::string(TemporaryTail, 'X');
        Descriptor fd(mkostemp(temporary.data(), O_CLOEXEC));
        if (!fd) {
            error = parentOf(path) + ": " + std::strerror(errno);
            return fd;
        }
        // Another import removing abandoned files may have taken the new file for one before
        // the lock was on it: then it is gone, and another name is tried.
        struct stat opened {
        }, named{};
        if (lockTemporary(fd.get()) && fstat(fd.get(), &opened) == 0 &&
            lstat(temporary.c_str(), &named) == 0 && sameFile(opened, named))
            return fd;
    }
    error = parentOf(path) + ": no temporary file could be made";
    return Descriptor();
}

} // namespace

std::unique_ptr<CallbookWriter>
CallbookWriter::begin(const std::string& path, std::string& error,
                      const std::function<void(const std::string&)>& note) {
    if (!createFolders(parentOf(path), error)) return nullptr;
    struct stat existing {};
    if (stat(path.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode)) {
        error = path + ": not a regular file";
        return nullptr;
    }
    removeAbandoned(path);
    std::string temporary;
    Descriptor lock = createTemporary(path, temporary, error);
    if (!lock) return nullptr;
    // An import stopped by Ctrl-C leaves no half-made callbook behind.
    if (temporary.size() < sizeof signalledTemporary) {
        std::memcpy(signalledTemporary, temporary.c_str(), temporary.size() + 1);
        for (int signal : EndSignals) std::signal(signal, removeTemporaryAndEnd);
    }
    std::unique_ptr<CallbookWriter> writer(
        new CallbookWriter(path, std::move(temporary), std::move(lock)));
    CallbookLock& callbook = writer->callbookLock_;
    if (!callbook.usable()) {
        error = callbook.error();
        return nullptr;
    }
    if (!callbook.tryToWrite()) {
        note("waiting for another import or update of " + path);
        if (!callbook.waitToWrite()) {
            error = callbook.error();
            return nullptr;
        }
    }
    if (!writer->start(error)) return nullptr;
    return writer;
}

bool CallbookWriter::start(std::string& error) {
    // One thread at a time uses the connection: SQLite's own locking would only cost.
    db_ = OpenDatabase(temporary_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, error);
    const std::string setup = std::string(CallbookSettings) +
                              "PRAGMA application_id=" + std::to_string(CallbookApplicationId) +
                              "; PRAGMA user_version=" + std::to_string(CallbookFormat) +
                              "; BEGIN;" + CallbookTable;
    if (!db_ || !Execute(db_.get(), setup.c_str(), error)) return false;
    insert_ = Prepare(db_.get(), CallbookInsert, error);
    if (!insert_) return false;
    inserter_ = std::make_unique<InsertThread>(db_.get(), insert_.get());
    return true;
}

CallbookWriter::~CallbookWriter() {
    for (int signal : EndSignals) std::signal(signal, SIG_DFL);
    inserter_.reset();
    insert_.reset();
    db_.reset();
    if (!finished_) unlink(temporary_.c_str());
}

bool CallbookWriter::add(const CallbookRecord& record, std::string& error) {
    if (inserter_->add(record, error)) return true;
    error = temporary_ + ": " + error;
    return false;
}

// Through the index on callsigns: its entries come by callsign, then by row number, and rows are
// numbered in the order they were added, so of each run of one callsign the last stays.
bool CallbookWriter::dropRepeats(std::string& error) {
    std::vector<sqlite3_int64> earlier;
    {
        Statement scan = Prepare(db_.get(),
                                 "SELECT callsign, rowid FROM licence INDEXED BY licence_callsign"
                                 " ORDER BY callsign, rowid",
                                 error);
        if (!scan) return false;
        std::string previous;
        sqlite3_int64 previousRow = 0;
        int rc;
        while ((rc = sqlite3_step(scan.get())) == SQLITE_ROW) {
            const std::string_view callsign(
                reinterpret_cast<const char*>(sqlite3_column_text(scan.get(), 0)),
                static_cast<std::size_t>(sqlite3_column_bytes(scan.get(), 0)));
            if (callsign == previous) earlier.push_back(previousRow);
            previous = callsign;
            previousRow = sqlite3_column_int64(scan.get(), 1);
        }
        if (rc != SQLITE_DONE) {
            error = sqlite3_errmsg(db_.get());
            return false;
        }
    }
    Statement remove = Prepare(db_.get(), "DELETE FROM licence WHERE rowid = ?1", error);
    if (!remove) return false;
    for (const sqlite3_int64 row : earlier) {
        sqlite3_bind_int64(remove.get(), 1, row);
        const int done = sqlite3_step(remove.get());
        sqlite3_reset(remove.get());
        if (done != SQLITE_DONE) {
            error = sqlite3_errmsg(db_.get());
            return false;
        }
    }
    dropped_ = earlier.size();
    return true;
}

bool CallbookWriter::finish(const std::string& date, std::string& error) {
    if (!inserter_->finish(error)) {
        error = temporary_ + ": " + error;
        return false;
    }
    inserter_.reset();
    Statement dated = Prepare(db_.get(), CallbookRecordDate, error);
    if (dated) {
        BindText(dated.get(), 1, WeeklyData);
        BindText(dated.get(), 2, date);
    }
    // Left in write-ahead-log mode, which an update then works in.
    if (!dated || sqlite3_step(dated.get()) != SQLITE_DONE ||
        !Execute(db_.get(), repeats_ ? CallbookIndexOverRepeats : CallbookIndex, error) ||
        (repeats_ &&
         (!dropRepeats(error) || !Execute(db_.get(), "DROP INDEX licence_callsign;", error) ||
          !Execute(db_.get(), CallbookIndex, error))) ||
        !Execute(db_.get(), "COMMIT;", error) ||
        !Execute(db_.get(), "PRAGMA journal_mode=WAL;", error)) {
        if (error.empty()) error = sqlite3_errmsg(db_.get());
        error = temporary_ + ": " + error;
        return false;
    }
    dated.reset();
    insert_.reset();
    if (sqlite3_close_v2(db_.release()) != SQLITE_OK) {
        error = temporary_ + ": cannot close the database";
        return false;
    }
    if (fsync(lock_.get()) != 0) {
        error = temporary_ + ": " + std::strerror(errno);
        return false;
    }
    if (!replace(error)) return false;
    finished_ = true;
    return syncPath(parentOf(path_), O_RDONLY | O_DIRECTORY, error);
}

// The old file's write-ahead log and its index go with it: left beside the new file they would
// be taken for its own. No lookup is in progress meanwhile, and every later one finds the new
// file before it reads (callbook_reader.h); lookups still open on the old file keep reading it
// through what they hold open.
bool CallbookWriter::replace(std::string& error) {
    callbookLock_.holdSwap(true);
    const bool renamed = rename(temporary_.c_str(), path_.c_str()) == 0;
    if (renamed) {
        for (const char* suffix : {"-wal", "-shm"}) unlink((path_ + suffix).c_str());
    } else {
        error = path_ + ": " + std::strerror(errno);
    }
    callbookLock_.releaseSwap();
    return renamed;
}

} // namespace vektnc::samapi
