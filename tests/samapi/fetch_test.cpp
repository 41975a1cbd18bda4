// SPDX-License-Identifier: GPL-2.0-or-later
// samapi fetch against an HTTP server of the test's own on the loopback: the weekly file and the
// days after it, only what is newer asked for again, a failed download, a download resumed, and
// one started again when the file changed meanwhile.
#include "callbook_update.h"
#include "fetch.h"
#include "http_download.h"
#include "http_server.h"
#include "scoped_environment.h"
#include "uls_fixture.h"
#include "zip_fixture.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace {

using namespace samapi_test;
using std::chrono::sys_days;
namespace samapi = vektnc::samapi;

sys_days day(int d) {
    return sys_days(std::chrono::year(2027) / std::chrono::January / std::chrono::day(d));
}

struct Fetch : ::testing::Test {
    // Straight to the loopback server, whatever proxy the machine names.
    Fetch() {
        for (const char* proxy :
             {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
            environment.set(proxy, nullptr);
    }
    vektnc::ScopedEnvironment environment;
    TempDir temp;
    HttpServer server;
    samapi::FetchSettings settings{temp.file("callbook.db"), server.url(), temp.file("cache/uls"),
                                   false};
    std::vector<std::string> said;

    // A set in which W2XYZ lives at `street`, made at noon of a January day.
    std::string set(const std::string& street, int made) {
        const std::string zip = temp.file("made.zip");
        WriteUlsZip(zip, Lines({Hd("1001", "K1ABC", "A"), Hd("1002", "W2XYZ", "A")}),
                    Lines({Am("1001", "K1ABC", "E"), Am("1002", "W2XYZ", "T")}),
                    Lines({En("1001", "K1ABC", {"L", "", "JOHN", "", "SMITH"}),
                           En("1002", "W2XYZ", {"L", "", "ANN", "", "JONES", street})}),
                    LocalNoon(2027, 1, made));
        return ReadFile(zip);
    }
    void publish(const std::string& path, const std::string& street, int made) {
        server.put(path, set(street, made), LocalNoon(2027, 1, made));
    }
    bool fetch(sys_days today) {
        said.clear();
        return samapi::Fetch(settings, today,
                             [&](const std::string& line) { said.push_back(line); });
    }
    std::string street() { return GetText(LookUp(settings.db, "W2XYZ"), StreetSlot); }
    std::vector<std::string> daily() {
        std::string error;
        const auto dates = samapi::ReadCallbookDates(settings.db, error);
        return dates ? dates->daily : std::vector<std::string>{error};
    }
    // The requests since the `from`th: path and status.
    std::vector<std::string> requestsSince(std::size_t from) {
        std::vector<std::string> seen;
        const auto all = server.requests();
        for (std::size_t i = from; i < all.size(); ++i)
            seen.push_back(all[i].path + " " + std::to_string(all[i].status) +
                           (all[i].conditional ? " conditional" : ""));
        return seen;
    }
};

TEST_F(Fetch, TakesTheWeeklyFileAndTheDaysAfterItAndAsksAgainOnlyForWhatIsNewer) {
    publish("/complete/l_amat.zip", "SUNDAY", 3);
    publish("/daily/l_am_sun.zip", "MONDAY", 4);
    publish("/daily/l_am_mon.zip", "TUESDAY", 5);
    publish("/daily/l_am_tue.zip", "WEDNESDAY", 6);
    ASSERT_TRUE(fetch(day(6))) << testing::PrintToString(said);
    EXPECT_EQ(requestsSince(0),
              (std::vector<std::string>{"/complete/l_amat.zip 200", "/daily/l_am_sun.zip 200",
                                        "/daily/l_am_mon.zip 200", "/daily/l_am_tue.zip 200"}));
    EXPECT_EQ(street(), "WEDNESDAY");
    EXPECT_EQ(daily(), (std::vector<std::string>{"2027-01-04", "2027-01-05", "2027-01-06"}));
    EXPECT_TRUE(fs::is_regular_file(settings.cache + "/l_amat.zip"));

    // Again the same day: each daily file asked for only if newer, none is, nothing changes.
    const std::string before = DumpCallbook(settings.db);
    ASSERT_TRUE(fetch(day(6))) << testing::PrintToString(said);
    EXPECT_EQ(requestsSince(4), (std::vector<std::string>{"/daily/l_am_sun.zip 304 conditional",
                                                          "/daily/l_am_mon.zip 304 conditional",
                                                          "/daily/l_am_tue.zip 304 conditional"}));
    EXPECT_EQ(DumpCallbook(settings.db), before);

    // Two days on, Wednesday's file is there and Thursday's is still last week's (of December
    // 31st): Wednesday's is applied, Thursday's left.
    publish("/daily/l_am_wed.zip", "THURSDAY", 7);
    publish("/daily/l_am_thu.zip", "LAST WEEK", 0);
    ASSERT_TRUE(fetch(day(8))) << testing::PrintToString(said);
    EXPECT_EQ(street(), "THURSDAY");
    EXPECT_EQ(daily().back(), "2027-01-07");
    // A day on, Friday's file is not there yet: named, and the fetch fails.
    const std::string thursday = DumpCallbook(settings.db);
    EXPECT_FALSE(fetch(day(9)));
    EXPECT_NE(std::find(said.begin(), said.end(), server.url() + "/daily/l_am_fri.zip: HTTP 404"),
              said.end())
        << testing::PrintToString(said);
    EXPECT_EQ(DumpCallbook(settings.db), thursday);
    // A page where the file belongs: named, and not kept to be taken for the file next time.
    server.put("/daily/l_am_fri.zip", "<html>maintenance</html>", LocalNoon(2027, 1, 9));
    EXPECT_FALSE(fetch(day(9)));
    const std::string friday = settings.cache + "/l_am_fri.zip";
    EXPECT_NE(std::find_if(said.begin(), said.end(),
                           [&](const std::string& line) {
                               return line.starts_with(friday + ": not a usable zip file");
                           }),
              said.end())
        << testing::PrintToString(said);
    EXPECT_FALSE(fs::exists(friday));
    EXPECT_EQ(DumpCallbook(settings.db), thursday);

    // Over a week on, a new weekly file and the day after it.
    publish("/complete/l_amat.zip", "NEXT SUNDAY", 10);
    publish("/daily/l_am_sun.zip", "NEXT MONDAY", 11);
    const std::size_t seen = server.requests().size();
    ASSERT_TRUE(fetch(day(11))) << testing::PrintToString(said);
    EXPECT_EQ(requestsSince(seen),
              (std::vector<std::string>{"/complete/l_amat.zip 200 conditional",
                                        "/daily/l_am_sun.zip 200 conditional"}));
    EXPECT_EQ(street(), "NEXT MONDAY");
    EXPECT_EQ(daily(), std::vector<std::string>{"2027-01-11"});
}

TEST_F(Fetch, ResumesADownloadCutShortAndStartsAgainWhenTheFileChangedMeanwhile) {
    publish("/complete/l_amat.zip", "SUNDAY", 3);
    publish("/daily/l_am_sun.zip", "MONDAY", 4);
    const std::size_t size = set("SUNDAY", 3).size();
    server.cutNext("/complete/l_amat.zip", size / 2);
    EXPECT_FALSE(fetch(day(4)));
    ASSERT_FALSE(said.empty());
    EXPECT_TRUE(said.back().starts_with(server.url() + "/complete/l_amat.zip: ")) << said.back();
    EXPECT_EQ(fs::file_size(settings.cache + "/l_amat.zip.part"), size / 2);
    EXPECT_FALSE(fs::exists(settings.db));

    ASSERT_TRUE(fetch(day(4))) << testing::PrintToString(said);
    const auto requests = server.requests();
    ASSERT_GE(requests.size(), 2u);
    EXPECT_EQ(requests[1].range, "bytes=" + std::to_string(size / 2) + "-");
    EXPECT_EQ(requests[1].status, 206);
    EXPECT_EQ(street(), "MONDAY");
    EXPECT_FALSE(fs::exists(settings.cache + "/l_amat.zip.part"));

    // Cut short again, and the file replaced on the server before the next fetch: the part is
    // of the old file, and the whole new one is downloaded instead.
    settings.db = temp.file("other.db");
    fs::remove(settings.cache + "/l_amat.zip");
    server.cutNext("/complete/l_amat.zip", size / 2);
    EXPECT_FALSE(fetch(day(4)));
    const std::string changed = set("NEW SUNDAY", 3);
    server.put("/complete/l_amat.zip", changed, LocalNoon(2027, 1, 3) + 60);
    const std::size_t seen = server.requests().size();
    ASSERT_TRUE(fetch(day(4))) << testing::PrintToString(said);
    const auto again = server.requests();
    ASSERT_GE(again.size(), seen + 2);
    EXPECT_EQ(again[seen].status, 200) << "If-Range with the old date";
    EXPECT_EQ(again[seen + 1].status, 200);
    EXPECT_EQ(again[seen + 1].range, "");
    EXPECT_EQ(ReadFile(settings.cache + "/l_amat.zip"), changed);
}

// The progress line, on standard error when asked for (fetch asks on a terminal): the file's
// name and the bytes come, on one line that ends when the download does.
TEST_F(Fetch, ADownloadCountsItsBytesOnALineOnlyWhenAsked) {
    publish("/complete/l_amat.zip", "SUNDAY", 3);
    const std::string url = server.url() + "/complete/l_amat.zip";
    fs::create_directories(settings.cache);
    for (const bool progress : {false, true}) {
        SCOPED_TRACE(progress);
        const std::string shown = temp.file("stderr");
        const int saved = dup(2);
        const int file = open(shown.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ASSERT_GE(file, 0);
        dup2(file, 2);
        close(file);
        const samapi::DownloadResult result =
            samapi::Download(url, settings.cache + "/l_amat.zip", progress);
        dup2(saved, 2);
        close(saved);
        fs::remove(settings.cache + "/l_amat.zip");
        EXPECT_EQ(result.kind, samapi::DownloadResult::Fetched) << result.error;
        const std::string text = ReadFile(shown);
        if (!progress) {
            EXPECT_EQ(text, "");
            continue;
        }
        EXPECT_TRUE(text.starts_with("\rl_amat.zip: ")) << text;
        EXPECT_NE(text.find(" MB"), std::string::npos) << text;
        EXPECT_TRUE(text.ends_with("\n")) << text;
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
    }
}

} // namespace
