// samapi import of a synthetic FCC ULS set of the real size: licences per second and the peak
// memory of the import process, beside two references: the time to merely read the same files,
// and SQLite's floor, the time SQLite alone takes to write the callbook's final rows (read back
// from the import's callbook beforehand) into a new file with the import's own settings, table
// and unique index: one prepared INSERT per row in one transaction, the index, the commit and the
// sync. The import cannot be faster than the floor; the aim is at least 0.8 of its speed.
//
//   bench_samapi_import [licences]

#include "samapi_rig.h"

#include "callbook.h"

#include <array>
#include <sqlite3.h>

namespace bench = vektnc::bench;
namespace samapi = vektnc::samapi;

namespace {

// The reference: reading the three files from start to end, counting their lines.
double ReadSeconds(const std::string& folder, std::size_t& lines) {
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

using Row = std::array<std::string, 10>;

std::vector<Row> FinalRows(const std::string& db) {
    sqlite3* handle = nullptr;
    sqlite3_open_v2(db.c_str(), &handle, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* select = nullptr;
    sqlite3_prepare_v2(handle, "SELECT * FROM licence ORDER BY rowid", -1, &select, nullptr);
    if (select == nullptr) bench::Fail("the callbook has no licence table");
    std::vector<Row> rows;
    while (sqlite3_step(select) == SQLITE_ROW) {
        Row& row = rows.emplace_back();
        for (int i = 0; i < 10; ++i)
            row[i] = reinterpret_cast<const char*>(sqlite3_column_text(select, i));
    }
    sqlite3_finalize(select);
    sqlite3_close(handle);
    return rows;
}

void Execute(sqlite3* db, const std::string& sql) {
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
        bench::Fail(std::string("SQLite: ") + sqlite3_errmsg(db));
}

// SQLite's floor for these rows (see the top).
double FloorSeconds(const std::vector<Row>& rows, const std::string& path) {
    const auto start = bench::Clock::now();
    sqlite3* db = nullptr;
    // Opened as the import opens its callbook: one thread at a time, without SQLite's locking.
    sqlite3_open_v2(path.c_str(), &db,
                    SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    Execute(db, std::string(samapi::CallbookSettings) + "BEGIN;" + samapi::CallbookTable);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, samapi::CallbookInsert, -1, &insert, nullptr);
    for (const Row& row : rows) {
        for (int i = 0; i < 10; ++i)
            sqlite3_bind_text(insert, i + 1, row[i].data(), static_cast<int>(row[i].size()),
                              SQLITE_STATIC);
        if (sqlite3_step(insert) != SQLITE_DONE) bench::Fail("SQLite: the insert failed");
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    Execute(db, std::string(samapi::CallbookIndex) + "COMMIT;");
    sqlite3_close(db);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ::fsync(fd);
    ::close(fd);
    return bench::Seconds(bench::Clock::now() - start);
}

} // namespace

int main(int argc, char** argv) {
    const bench::TempFolder folder;
    const bench::UlsSet set = bench::MakeUlsSet(folder.path(), bench::LicenceCount(argc, argv));
    std::size_t lines = 0;
    const double readSeconds = ReadSeconds(folder.path(), lines);
    const std::string db = folder.path() + "/callbook.db";
    const bench::Finished import = bench::ImportInto(folder.path(), db);
    const std::vector<Row> rows = FinalRows(db);
    const double floorSeconds = FloorSeconds(rows, folder.path() + "/floor.db");
    const double n = static_cast<double>(set.licences);
    std::printf("samapi import:        %.2f s, %.0f licences/s (%.0f lines/s), peak RSS %.1f MB, "
                "callbook %.0f MB\n",
                import.seconds, n / import.seconds, static_cast<double>(lines) / import.seconds,
                static_cast<double>(import.peakResidentKb) / 1024.0,
                static_cast<double>(std::filesystem::file_size(db)) / 1e6);
    std::printf("SQLite's floor:       %.2f s for the %zu final rows: the import at %.2f of its "
                "speed\n",
                floorSeconds, rows.size(), floorSeconds / import.seconds);
    std::printf("reference, read only: %.2f s, %.0f licences/s (%.0f MB/s)\n", readSeconds,
                n / readSeconds, static_cast<double>(set.bytes) / 1e6 / readSeconds);
    return 0;
}
