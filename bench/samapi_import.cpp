// SPDX-License-Identifier: GPL-2.0-or-later
// samapi import of a synthetic FCC ULS set of the real size: licences per second and the peak
// memory of the import process, beside two references: the time to merely read the same files,
// and SQLite's floor, the time SQLite alone takes to write the callbook's final rows (read back
// from the import's callbook beforehand) into a new file with the import's own settings, table
// and unique index: one prepared INSERT per row in one transaction, the index, the commit and the
// sync. The import cannot be faster than the floor; the aim is at least 0.8 of its speed.
// Import and floor run in turns, `rounds` times, each round printed with the load average; the
// ratio is given as the minimum, median and maximum of the rounds' ratios.
//
//   bench_samapi_import [licences] [rounds]

#include "samapi_rig.h"

#include "callbook.h"

#include <sqlite3.h>
#include <sys/wait.h>

namespace bench = vektnc::bench;
namespace samapi = vektnc::samapi;

namespace {

// The reference: reading the three files from start to end, counting their lines.
double secondsToRead(const std::string& folder, std::size_t& lines) {
    const auto start = bench::Clock::now();
    std::vector<char> buffer(1 << 20);
    lines = 0;
    for (const char* name : {"/HD.dat", "/AM.dat", "/EN.dat"}) {
        const int fd = ::open((folder + name).c_str(), O_RDONLY | O_CLOEXEC);
        for (ssize_t n; (n = ::read(fd, buffer.data(), buffer.size())) > 0;)
            lines += static_cast<std::size_t>(std::count(buffer.data(), buffer.data() + n, '\n'));
        ::close(fd);
    }
    return bench::Seconds(bench::Clock::now() - start);
}

// The callbook's rows: each identifier, and the texts in one block: text column c of row r ends
// at ends[r * 10 + c].
struct Rows {
    std::vector<sqlite3_int64> ids;
    std::string text;
    std::vector<std::size_t> ends;
    std::size_t count() const { return ends.size() / 10; }
    std::string_view field(std::size_t row, std::size_t column) const {
        const std::size_t i = row * 10 + column;
        const std::size_t begin = i == 0 ? 0 : ends[i - 1];
        return std::string_view(text).substr(begin, ends[i] - begin);
    }
};

Rows finalRows(const std::string& db) {
    sqlite3* handle = nullptr;
    sqlite3_open_v2(db.c_str(), &handle, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* select = nullptr;
    sqlite3_prepare_v2(handle, "SELECT * FROM licence ORDER BY rowid", -1, &select, nullptr);
    if (select == nullptr) bench::Fail("the callbook has no licence table");
    Rows rows;
    while (sqlite3_step(select) == SQLITE_ROW) {
        rows.ids.push_back(sqlite3_column_int64(select, 0));
        for (int i = 1; i <= 10; ++i) {
            rows.text.append(reinterpret_cast<const char*>(sqlite3_column_text(select, i)),
                             static_cast<std::size_t>(sqlite3_column_bytes(select, i)));
            rows.ends.push_back(rows.text.size());
        }
    }
    sqlite3_finalize(select);
    sqlite3_close(handle);
    return rows;
}

void execute(sqlite3* db, const std::string& sql) {
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
        bench::Fail(std::string("SQLite: ") + sqlite3_errmsg(db));
}

// SQLite's floor for these rows (see the top).
double floorSeconds(const Rows& rows, const std::string& path) {
    const auto start = bench::Clock::now();
    sqlite3* db = nullptr;
    // Opened as the import opens its callbook: one thread at a time, without SQLite's locking.
    sqlite3_open_v2(path.c_str(), &db,
                    SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    execute(db, std::string(samapi::CallbookSettings) + "BEGIN;" + samapi::CallbookTable);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, samapi::CallbookInsert, -1, &insert, nullptr);
    for (std::size_t row = 0; row < rows.count(); ++row) {
        sqlite3_bind_int64(insert, 1, rows.ids[row]);
        for (int i = 0; i < 10; ++i) {
            const std::string_view text = rows.field(row, static_cast<std::size_t>(i));
            sqlite3_bind_text(insert, i + 2, text.data(), static_cast<int>(text.size()),
                              SQLITE_STATIC);
        }
        if (sqlite3_step(insert) != SQLITE_DONE) bench::Fail("SQLite: the insert failed");
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    execute(db, std::string(samapi::CallbookIndex) + "COMMIT;");
    sqlite3_close(db);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ::fsync(fd);
    ::close(fd);
    return bench::Seconds(bench::Clock::now() - start);
}

// The floor measured in a child process of its own: a program started later begins with the
// peak memory of the one that starts it, and the rows held here would count for the next import.
double floorInAChild(const std::string& db, const std::string& path, std::size_t& count) {
    int ends[2];
    if (pipe(ends) != 0) bench::Fail("pipe");
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0) {
        const Rows rows = finalRows(db);
        const double result[2] = {floorSeconds(rows, path), static_cast<double>(rows.count())};
        const bool sent = ::write(ends[1], result, sizeof result) == sizeof result;
        _exit(sent ? 0 : 1);
    }
    ::close(ends[1]);
    double result[2] = {0, 0};
    const bool got = ::read(ends[0], result, sizeof result) == sizeof result;
    ::close(ends[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!got || status != 0) bench::Fail("the floor's process failed");
    std::filesystem::remove(path);
    count = static_cast<std::size_t>(result[1]);
    return result[0];
}

double loadAverage() {
    double load = 0;
    if (std::FILE* file = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(file, "%lf", &load) != 1) load = 0;
        std::fclose(file);
    }
    return load;
}

} // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    const bench::TempFolder folder;
    const bench::UlsSet set = bench::MakeUlsSet(folder.path(), bench::LicenceCount(argc, argv));
    std::size_t lines = 0;
    const double readSeconds = secondsToRead(folder.path(), lines);
    const std::string db = folder.path() + "/callbook.db";
    std::vector<double> ratios, imports;
    long peakKb = 0;
    std::size_t finalRows = 0;
    for (int round = 1; round <= rounds; ++round) {
        const double load = loadAverage();
        const bench::Finished import = bench::ImportInto(folder.path(), db);
        std::size_t rows = 0;
        const double floorSeconds = floorInAChild(db, folder.path() + "/floor.db", rows);
        std::printf("round %d (load %.1f): import %.2f s, peak RSS %.1f MB; floor %.2f s; "
                    "%.2f of the floor's speed\n",
                    round, load, import.seconds,
                    static_cast<double>(import.peakResidentKb) / 1024.0, floorSeconds,
                    floorSeconds / import.seconds);
        ratios.push_back(floorSeconds / import.seconds);
        imports.push_back(import.seconds);
        peakKb = std::max(peakKb, import.peakResidentKb);
        finalRows = rows;
    }
    const double n = static_cast<double>(set.licences);
    const double median = bench::Median(imports);
    std::printf("samapi import:        %.2f s (median), %.0f licences/s (%.0f lines/s), peak RSS "
                "%.1f MB, callbook %.0f MB\n",
                median, n / median, static_cast<double>(lines) / median,
                static_cast<double>(peakKb) / 1024.0,
                static_cast<double>(std::filesystem::file_size(db)) / 1e6);
    std::printf("SQLite's floor:       the %zu final rows; the import at %.2f / %.2f / %.2f of "
                "its speed (min / median / max of %d rounds)\n",
                finalRows, *std::min_element(ratios.begin(), ratios.end()), bench::Median(ratios),
                *std::max_element(ratios.begin(), ratios.end()), rounds);
    std::printf("reference, read only: %.2f s, %.0f licences/s (%.0f MB/s)\n", readSeconds,
                n / readSeconds, static_cast<double>(set.bytes) / 1e6 / readSeconds);
    return 0;
}
