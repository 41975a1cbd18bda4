// SPDX-License-Identifier: GPL-2.0-or-later
// samapi import as a program: what an import that is killed or loses its output leaves behind.
#include "callbook_lock.h"
#include "samapi_program.h"
#include "test_time.h"
#include "uls_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>

namespace {

using namespace samapi_test;
using namespace std::chrono_literals;

// The names in a folder.
std::set<std::string> namesIn(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// The temporary files of imports into `db`.
std::set<std::string> temporaries(const std::string& db) {
    std::set<std::string> found;
    const std::string prefix = fs::path(db).filename().string() + ".import-";
    for (const std::string& name : namesIn(fs::path(db).parent_path().string()))
        if (name.starts_with(prefix)) found.insert(name);
    return found;
}

// Waits until a temporary file that is not in `before` is there, for at most the one bound (an
// import removes the stale files before it makes its own, so a set that only differs may be caught
// between the two).
std::set<std::string> temporariesOtherThan(const std::string& db,
                                           const std::set<std::string>& before) {
    const auto fresh = [&] {
        const std::set<std::string> now = temporaries(db);
        return std::any_of(now.begin(), now.end(),
                           [&](const std::string& name) { return !before.contains(name); });
    };
    for (auto until = std::chrono::steady_clock::now() + vektnc::Scaled(vektnc::EventBoundMs * 1ms);
         std::chrono::steady_clock::now() < until && !fresh();)
        std::this_thread::sleep_for(5ms);
    return temporaries(db);
}

struct KilledImports : ::testing::Test {
    TempDir temp;
    std::string db = temp.file("callbook.db");
    std::string errors = temp.file("errors");
    UlsFolder good{temp, "good", Lines({Hd("1001", "K1ABC", "A")}),
                   Lines({Am("1001", "K1ABC", "E")}),
                   Lines({En("1001", "K1ABC", {"L", "", "JOHN", "", "SMITH"})})};
    // Another writer of the callbook (as an update is) holds every import that starts, its
    // temporary file made and locked, for as long as the test likes.
    CallbookLock writer{db};
};

TEST_F(KilledImports, AnImportRemovesWhatKilledOnesLeftButNotARunningOnesFile) {
    ASSERT_TRUE(Import({good.path}, db).ok);
    ASSERT_TRUE(writer.waitToWrite()) << writer.error();
    SamapiProgram killed({"import", "--db", db, good.path}, errors);
    const std::set<std::string> left = temporariesOtherThan(db, {});
    ASSERT_EQ(left.size(), 1u) << ReadFile(errors);
    killed.end(SIGKILL);
    ASSERT_EQ(temporaries(db), left) << "kill -9 leaves the temporary file";

    // A second import, held too, removes the first one's file and makes its own.
    SamapiProgram running({"import", "--db", db, good.path}, errors);
    const std::set<std::string> runningFile = temporariesOtherThan(db, left);
    ASSERT_EQ(runningFile.size(), 1u);
    EXPECT_NE(runningFile, left);

    // Files of the same pattern for another callbook, and of another pattern, are not its own;
    // nor is the running import's file, which a third import leaves.
    const std::set<std::string> others{"other.db.import-a1B2c3", "callbook.db.import-a1B2c3d",
                                       "callbook.db.old"};
    for (const std::string& name : others) WriteFile(temp.file(name), "x");
    const std::string decoy = "callbook.db.import-a1B2c3d";
    SamapiProgram third({"import", "--db", db, good.path}, errors);
    std::set<std::string> held = temporariesOtherThan(db, {*runningFile.begin(), decoy});
    for (const std::string& name : others) EXPECT_TRUE(fs::exists(temp.file(name))) << name;
    held.erase(decoy);
    EXPECT_EQ(held.size(), 2u) << "the running import's file stays beside the third's";
    EXPECT_TRUE(held.contains(*runningFile.begin()));

    // Let go, the held imports finish one after the other.
    writer = CallbookLock(db);
    EXPECT_EQ(running.wait(), 0) << ReadFile(errors);
    EXPECT_EQ(third.wait(), 0) << ReadFile(errors);
    EXPECT_NE(ReadFile(errors).find("samapi: waiting for another import or update of " + db),
              std::string::npos);
    fs::remove(temp.file(decoy));
    EXPECT_EQ(temporaries(db), std::set<std::string>());
    EXPECT_EQ(LookUp(db, "K1ABC")[0], Found);
}

TEST_F(KilledImports, AnImportWhoseOutputIsClosedRemovesItsTemporaryFile) {
    // `samapi import ... 2>&1 | head` after head has ended: the first message meets a closed
    // pipe.
    int ends[2];
    ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
    close(ends[0]);
    WriteFile(good.path + "/HD.dat", Lines({Hd("1001", "K1ABC", "A"), Hd("1002", "W2 XYZ", "A")}));
    SamapiProgram import({"import", "--db", db, good.path}, ends[1]);
    close(ends[1]);
    const int status = import.wait();
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGPIPE) << status;
    EXPECT_EQ(namesIn(temp.path().string()).count("callbook.db"), 0u);
    EXPECT_EQ(temporaries(db), std::set<std::string>());
}

} // namespace

namespace {

// A FIFO, a folder or a device where one of the files to read belongs is refused at once, by its
// name and what it is, and the callbook stays as it was: nothing waits for a writer that never
// comes.
TEST(ImportProgram, AFileThatIsNoRegularFileIsRefusedAtOnceByName) {
    TempDir temp;
    const std::string db = temp.file("callbook.db");
    const std::string errors = temp.file("errors");
    const UlsFolder uls(temp, "uls", Lines({Hd("1001", "K1ABC", "A")}),
                        Lines({Am("1001", "K1ABC", "E")}),
                        Lines({En("1001", "K1ABC", {"L", "", "JOHN", "", "SMITH"})}));
    ASSERT_TRUE(Import({uls.path}, db).ok);
    const std::string before = ReadFile(db);
    const struct {
        const char* what;
        std::string path;
        std::function<void(const std::string&)> make;
        std::vector<std::string> inputs;
        const char* kind;
    } cases[] = {
        {"HD.dat a FIFO",
         uls.path + "/HD.dat",
         [](const std::string& p) { mkfifo(p.c_str(), 0600); },
         {uls.path},
         "a FIFO"},
        {"EN.dat a device",
         uls.path + "/EN.dat",
         [](const std::string& p) { fs::create_symlink("/dev/null", p); },
         {uls.path},
         "a device"},
        {"AM.dat a folder",
         uls.path + "/AM.dat",
         [](const std::string& p) { fs::create_directory(p); },
         {uls.path},
         "a folder"},
        {"the zip file a FIFO",
         temp.file("l_amat.zip"),
         [](const std::string& p) { mkfifo(p.c_str(), 0600); },
         {temp.file("l_amat.zip")},
         "a FIFO"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string saved = fs::is_regular_file(c.path) ? ReadFile(c.path) : "";
        const bool existed = fs::exists(c.path);
        fs::remove(c.path);
        c.make(c.path);
        fs::remove(errors);
        SamapiProgram import(
            [&] {
                std::vector<std::string> args{"import", "--db", db};
                args.insert(args.end(), c.inputs.begin(), c.inputs.end());
                return args;
            }(),
            errors);
        EXPECT_EQ(import.exitCode(), 1);
        const std::string said = c.path + ": not a regular file (" + c.kind + ")";
        EXPECT_NE(ReadFile(errors).find("samapi: " + said + "\n"), std::string::npos)
            << ReadFile(errors);
        EXPECT_EQ(ReadFile(db), before);
        fs::remove(c.path);
        if (existed) WriteFile(c.path, saved);
    }
}

} // namespace
