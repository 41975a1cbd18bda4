#include "callbook_writer.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
    const int fd = open(path.c_str(), flags | O_CLOEXEC);
    const bool ok = fd >= 0 && fsync(fd) == 0;
    if (!ok) error = path + ": " + std::strerror(errno);
    if (fd >= 0) close(fd);
    return ok;
}

// The temporary file of the import in progress, removed when a signal ends the program.
char signalledTemporary[4096];

void removeTemporaryAndEnd(int signal) {
    unlink(signalledTemporary);
    std::signal(signal, SIG_DFL);
    raise(signal);
}

constexpr int EndSignals[] = {SIGINT, SIGTERM, SIGHUP};

} // namespace

std::unique_ptr<CallbookWriter> CallbookWriter::begin(const std::string& path, std::string& error) {
    if (!createFolders(parentOf(path), error)) return nullptr;
    std::string temporary = path + ".import-XXXXXX";
    const int fd = mkstemp(temporary.data());
    if (fd < 0) {
        error = parentOf(path) + ": " + std::strerror(errno);
        return nullptr;
    }
    close(fd);
    // An import stopped by Ctrl-C leaves no half-made callbook behind.
    if (temporary.size() < sizeof signalledTemporary) {
        std::memcpy(signalledTemporary, temporary.c_str(), temporary.size() + 1);
        for (int signal : EndSignals) std::signal(signal, removeTemporaryAndEnd);
    }
    std::unique_ptr<CallbookWriter> writer(new CallbookWriter(path, temporary));
    if (!writer->start(error)) return nullptr;
    return writer;
}

bool CallbookWriter::start(std::string& error) {
    db_ = OpenDatabase(temporary_, SQLITE_OPEN_READWRITE, error);
    // Nothing to protect in a file that is thrown away on failure: no journal, no syncs until
    // the end, where the whole file is written to the disk before the rename.
    const std::string setup = "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;"
                              "PRAGMA locking_mode=EXCLUSIVE; PRAGMA cache_size=-16384;"
                              "PRAGMA application_id=" +
                              std::to_string(CallbookApplicationId) +
                              "; PRAGMA user_version=" + std::to_string(CallbookFormat) +
                              "; BEGIN;"
                              "CREATE TABLE licence(callsign TEXT NOT NULL, class TEXT NOT NULL,"
                              " last_name TEXT NOT NULL, first_name TEXT NOT NULL,"
                              " middle_initial TEXT NOT NULL, street TEXT NOT NULL,"
                              " city TEXT NOT NULL, state TEXT NOT NULL, zip TEXT NOT NULL,"
                              " service TEXT NOT NULL);";
    if (!db_ || !Execute(db_.get(), setup.c_str(), error)) return false;
    insert_ =
        Prepare(db_.get(), "INSERT INTO licence VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9,?10)", error);
    return insert_ != nullptr;
}

CallbookWriter::~CallbookWriter() {
    for (int signal : EndSignals) std::signal(signal, SIG_DFL);
    insert_.reset();
    db_.reset();
    if (!finished_) unlink(temporary_.c_str());
}

bool CallbookWriter::add(const CallbookRecord& record, std::string& error) {
    sqlite3_stmt* s = insert_.get();
    BindText(s, 1, record.callsign);
    BindText(s, 2, record.operatorClass);
    BindText(s, 3, record.lastName);
    BindText(s, 4, record.firstName);
    BindText(s, 5, record.middleInitial);
    BindText(s, 6, record.street);
    BindText(s, 7, record.city);
    BindText(s, 8, record.state);
    BindText(s, 9, record.zip);
    BindText(s, 10, record.serviceCode);
    const int rc = sqlite3_step(s);
    sqlite3_reset(s);
    if (rc == SQLITE_DONE) return true;
    error = temporary_ + ": " + sqlite3_errmsg(db_.get());
    return false;
}

bool CallbookWriter::finish(std::string& error) {
    // The index is built once over all rows, which is much faster than keeping it while adding.
    if (!Execute(db_.get(), "CREATE UNIQUE INDEX licence_callsign ON licence(callsign); COMMIT;",
                 error)) {
        error = temporary_ + ": " + error;
        return false;
    }
    insert_.reset();
    if (sqlite3_close_v2(db_.release()) != SQLITE_OK) {
        error = temporary_ + ": cannot close the database";
        return false;
    }
    if (!syncPath(temporary_, O_RDONLY, error)) return false;
    if (rename(temporary_.c_str(), path_.c_str()) != 0) {
        error = path_ + ": " + std::strerror(errno);
        return false;
    }
    finished_ = true;
    return syncPath(parentOf(path_), O_RDONLY | O_DIRECTORY, error);
}

} // namespace vektnc::samapi
