// samapi import as a program: what an import that is killed or loses its output leaves behind.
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
    // An HD.dat that is a FIFO holds an import in its read, its temporary file made and
    // locked, for as long as the test likes.
    std::string held = [this] {
        const std::string folder = temp.file("held");
        fs::create_directory(folder);
        mkfifo((folder + "/HD.dat").c_str(), 0600);
        WriteFile(folder + "/AM.dat", "");
        WriteFile(folder + "/EN.dat", "");
        return folder;
    }();
};

TEST_F(KilledImports, AnImportRemovesWhatKilledOnesLeftButNotARunningOnesFile) {
    ASSERT_TRUE(Import({good.path}, db).ok);
    SamapiProgram killed({"import", "--db", db, held}, errors);
    const std::set<std::string> left = temporariesOtherThan(db, {});
    ASSERT_EQ(left.size(), 1u) << ReadFile(errors);
    killed.end(SIGKILL);
    ASSERT_EQ(temporaries(db), left) << "kill -9 leaves the temporary file";

    // A second import, held too, removes the first one's file and makes its own.
    SamapiProgram running({"import", "--db", db, held}, errors);
    const std::set<std::string> runningFile = temporariesOtherThan(db, left);
    ASSERT_EQ(runningFile.size(), 1u);
    EXPECT_NE(runningFile, left);

    // Files of the same pattern for another callbook, and of another pattern, are not its own.
    const std::set<std::string> others{"other.db.import-a1B2c3", "callbook.db.import-a1B2c3d",
                                       "callbook.db.old"};
    for (const std::string& name : others) WriteFile(temp.file(name), "x");
    const ImportRun run = Import({good.path}, db);
    ASSERT_TRUE(run.ok);
    for (const std::string& name : others) EXPECT_TRUE(fs::exists(temp.file(name))) << name;
    fs::remove(temp.file("callbook.db.import-a1B2c3d"));
    EXPECT_EQ(temporaries(db), runningFile) << "the running import's file stays";
    EXPECT_EQ(LookUp(db, "K1ABC")[0], Found);
    running.end(SIGKILL);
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
