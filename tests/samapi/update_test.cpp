// SPDX-License-Identifier: GPL-2.0-or-later
// samapi update: the FCC's daily files applied to a live callbook, each a transaction of its own,
// with what a full import of the same data gives; their order, their dates, their faults; and
// the server answering throughout.
#include "callbook_update.h"
#include "platform/samapi/samapi_client.h"
#include "samapi_program.h"
#include "scoped_environment.h"
#include "uls_fixture.h"
#include "uls_update.h"
#include "zip_fixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using namespace samapi_test;
using namespace std::chrono_literals;
namespace samapi = vektnc::samapi;

// One licence's records in the three files.
struct Licence {
    std::string id, call, status, operatorClass, first, last, street;
};

struct Set {
    std::string hd, am, en;
};

Set setOf(const std::vector<Licence>& licences) {
    Set set;
    for (const Licence& l : licences) {
        set.hd += Lines({Hd(l.id, l.call, l.status)});
        set.am += Lines({Am(l.id, l.call, l.operatorClass)});
        set.en += Lines(
            {En(l.id, l.call, {"L", "", l.first, "", l.last, l.street, "TOWN", "CT", "06111"})});
    }
    return set;
}

// The licences of `base`, those that `day` names replaced by the day's, in identifier order:
// the data a full import after the day holds.
std::vector<Licence> merged(std::vector<Licence> base, const std::vector<Licence>& day) {
    std::erase_if(base, [&](const Licence& b) {
        return std::any_of(day.begin(), day.end(), [&](const Licence& d) { return d.id == b.id; });
    });
    base.insert(base.end(), day.begin(), day.end());
    std::sort(base.begin(), base.end(), [](const Licence& a, const Licence& b) {
        return std::stoll(a.id) < std::stoll(b.id);
    });
    return base;
}

struct Update : ::testing::Test {
    TempDir temp;
    std::string db = temp.file("callbook.db");
    std::vector<Licence> weekly{{"1001", "K1ABC", "A", "E", "JOHN", "SMITH", "1 MAIN ST"},
                                {"1002", "W2XYZ", "A", "T", "ANN", "JONES", "1 OLD RD"},
                                {"1003", "N3OLD", "A", "G", "BOB", "BROWN", "3 ELM ST"},
                                {"1004", "KD4GONE", "A", "E", "CAL", "WHITE", "4 OAK ST"},
                                {"1008", "K8STAY", "A", "A", "DAN", "GREEN", "8 PINE ST"}};
    // A day: a licence changed, one cancelled, one new, one new and expired at once, and a new
    // one that takes the callsign of an older licence.
    std::vector<Licence> monday{{"1002", "W2XYZ", "A", "G", "ANN", "JONES", "2 NEW RD"},
                                {"1004", "KD4GONE", "C", "E", "CAL", "WHITE", "4 OAK ST"},
                                {"1005", "K5NEW", "A", "T", "EVE", "BLACK", "5 ASH ST"},
                                {"1006", "K6EXP", "E", "T", "FAY", "GREY", "6 FIR ST"},
                                {"1007", "N3OLD", "A", "E", "GUS", "NEWER", "7 YEW ST"}};

    std::string zipOf(const std::string& name, const std::vector<Licence>& licences,
                      std::time_t made) {
        const Set set = setOf(licences);
        WriteUlsZip(temp.file(name), set.hd, set.am, set.en, made);
        return temp.file(name);
    }
    void importWeekly() {
        const ImportRun run = Import({zipOf("l_amat.zip", weekly, LocalNoon(2027, 1, 3))}, db);
        ASSERT_TRUE(run.ok) << (run.problems.empty() ? "" : run.problems.back());
    }
    struct Run {
        bool ok = false;
        std::vector<std::string> problems;
        std::vector<samapi::DayApplied> applied;
    };
    Run update(const std::vector<std::string>& files, bool force = false) {
        Run run;
        run.ok = samapi::UpdateUls(
            files, db, force, [&](const std::string& line) { run.problems.push_back(line); },
            run.applied);
        return run;
    }
};

TEST_F(Update, ADayGivesWhatAFullImportOfItsDataGivesAndTwiceChangesNothing) {
    importWeekly();
    const std::string day = zipOf("l_am_mon.zip", monday, LocalNoon(2027, 1, 4));
    const Run run = update({day});
    ASSERT_TRUE(run.ok) << (run.problems.empty() ? "" : run.problems.back());
    ASSERT_EQ(run.applied.size(), 1u);
    const samapi::DayApplied& applied = run.applied[0];
    EXPECT_EQ(applied.date, "2027-01-04");
    EXPECT_EQ(applied.licences, 5u);
    EXPECT_EQ(applied.added, 2u);    // K5NEW, and N3OLD's newer licence
    EXPECT_EQ(applied.replaced, 1u); // W2XYZ
    EXPECT_EQ(applied.removed, 1u);  // KD4GONE

    const ImportRun full = Import(
        {zipOf("full.zip", merged(weekly, monday), LocalNoon(2027, 1, 4))}, temp.file("full.db"));
    ASSERT_TRUE(full.ok);
    const std::string updated = DumpCallbook(db, false);
    EXPECT_EQ(updated, DumpCallbook(temp.file("full.db"), false));
    EXPECT_NE(updated.find("1007|N3OLD|E|NEWER|GUS||7 YEW ST|"), std::string::npos) << updated;
    EXPECT_EQ(LookUp(db, "KD4GONE")[0], NotFound);
    EXPECT_EQ(GetText(LookUp(db, "W2XYZ"), StreetSlot), "2 NEW RD");

    std::string error;
    const auto dates = samapi::ReadCallbookDates(db, error);
    ASSERT_TRUE(dates) << error;
    EXPECT_EQ(dates->weekly, "2027-01-03");
    EXPECT_EQ(dates->daily, std::vector<std::string>{"2027-01-04"});

    const std::string once = DumpCallbook(db);
    ASSERT_TRUE(update({day}).ok);
    EXPECT_EQ(DumpCallbook(db), once);
}

TEST_F(Update, TakesTheDaysInTheirOrderAndRefusesAnOlderOneUnlessForced) {
    importWeekly();
    const std::vector<Licence> tuesday{{"1002", "W2XYZ", "A", "E", "ANN", "JONES", "3 LATER RD"}};
    const std::string mon = zipOf("l_am_mon.zip", monday, LocalNoon(2027, 1, 4));
    const std::string tue = zipOf("l_am_tue.zip", tuesday, LocalNoon(2027, 1, 5));
    const Run run = update({tue, mon}); // as a shell's l_am_*.zip gives them
    ASSERT_TRUE(run.ok);
    ASSERT_EQ(run.applied.size(), 2u);
    EXPECT_EQ(run.applied[0].file, mon);
    EXPECT_EQ(run.applied[1].file, tue);
    EXPECT_EQ(GetText(LookUp(db, "W2XYZ"), StreetSlot), "3 LATER RD");

    // Last week's Saturday, older than the data: refused with both dates, unless forced.
    const std::vector<Licence> saturday{{"1002", "W2XYZ", "A", "T", "ANN", "JONES", "0 OLDEST"}};
    const std::string sat = zipOf("l_am_sat.zip", saturday, LocalNoon(2027, 1, 2));
    const std::string before = DumpCallbook(db);
    const Run refused = update({sat});
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.problems, std::vector<std::string>{
                                    sat + ": its data of 2027-01-02 is older than the callbook's "
                                          "of 2027-01-05 (--force applies it anyway)"});
    EXPECT_EQ(DumpCallbook(db), before);
    ASSERT_TRUE(update({sat}, true).ok);
    EXPECT_EQ(GetText(LookUp(db, "W2XYZ"), StreetSlot), "0 OLDEST");
    std::string error;
    EXPECT_EQ(samapi::ReadCallbookDates(db, error)->daily,
              (std::vector<std::string>{"2027-01-02", "2027-01-04", "2027-01-05"}));
}

TEST_F(Update, ABadDailyFileIsRefusedByNameAndNoDayIsApplied) {
    importWeekly();
    const std::string good = zipOf("l_am_mon.zip", monday, LocalNoon(2027, 1, 4));
    const std::string bad = temp.file("l_am_tue.zip");
    const std::time_t tuesday = LocalNoon(2027, 1, 5);
    const Set set = setOf({{"1009", "K9ADD", "A", "E", "HAL", "NINE", "9 BAY ST"}});
    const struct {
        const char* what;
        std::function<void()> make;
        std::string problem; // the start of one of the messages
    } cases[] = {
        {"cut short",
         [&] {
             WriteUlsZip(bad, set.hd, set.am, set.en, tuesday);
             fs::resize_file(bad, fs::file_size(bad) - 30);
         },
         bad + ": not a usable zip file, or one cut short ("},
        {"a member missing",
         [&] {
             WriteZip(bad, {{"HD.dat", set.hd, tuesday}, {"EN.dat", set.en, tuesday}});
         },
         "no AM.dat among the members of " + bad},
        {"a zip bomb",
         [&] {
             WriteUlsZip(bad, set.hd, set.am, set.en + std::string(1 << 20, ' '), tuesday);
             StateMemberSize(bad, "EN.dat", 4096);
         },
         bad + ":EN.dat: inflates past the 4096 bytes its zip file states"},
        {"a daily file of another service",
         [&] { WriteUlsZip(bad, Lines({Hd("3001", "WQZZ999", "A", "ZA")}), "", "", tuesday); },
         bad + ":HD.dat:1: a licence of the radio service \"ZA\""},
        {"a damaged record",
         [&] {
             WriteUlsZip(bad, set.hd + Lines({Hd("10x2", "W2XYZ", "C")}), set.am, set.en, tuesday);
         },
         bad + ":HD.dat:2: unique system identifier \"10x2\" is not a number"},
    };
    const std::string before = DumpCallbook(db);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.make();
        const Run run = update({good, bad});
        EXPECT_FALSE(run.ok);
        EXPECT_TRUE(std::any_of(run.problems.begin(), run.problems.end(),
                                [&](const std::string& p) { return p.starts_with(c.problem); }))
            << testing::PrintToString(run.problems);
        EXPECT_TRUE(run.applied.empty());
        EXPECT_EQ(DumpCallbook(db), before);
    }
    const Run none = update({good}, false);
    EXPECT_TRUE(none.ok);
    fs::remove(db);
    const Run noCallbook = update({good});
    EXPECT_EQ(noCallbook.problems,
              std::vector<std::string>{db + ": no callbook (import the weekly file first)"});
}

// A server answering while days are applied: every lookup is answered, a licence the days leave
// alone is always found, and no lookup sees a part of a day. Each day adds one callsign and
// cancels another among 2,000 licences it changes: once the one is seen, the other is gone.
TEST_F(Update, ServeAnswersThroughoutAndNeverSeesHalfADay) {
    vektnc::ScopedEnvironment environment;
    environment.set("XDG_RUNTIME_DIR", temp.path());
    constexpr std::size_t Licences = 30000, Changed = 2000, Days = 3;
    const auto callOf = [](std::size_t i) { return std::string("A") + std::to_string(10000 + i); };
    const auto newCall = [](std::size_t d) { return std::string("K") + std::to_string(d) + "NEW"; };
    weekly.clear();
    for (std::size_t i = 0; i < Licences; ++i)
        weekly.push_back({std::to_string(100000 + i), callOf(i), "A", "E", "F", "L", "1 ST"});
    importWeekly();
    std::vector<std::string> files;
    for (std::size_t d = 0; d < Days; ++d) {
        std::vector<Licence> day;
        for (std::size_t i = 0; i < Changed; ++i) {
            const std::size_t at = 1 + d * Changed + i;
            day.push_back({std::to_string(100000 + at), callOf(at), "A", "G", "F", "L",
                           std::string("DAY ") + std::to_string(d)});
        }
        day[0].status = "C"; // the one cancelled: A1000<1 + d * 2000>
        day.push_back({std::to_string(200000 + d), newCall(d), "A", "T", "F", "L", "NEW"});
        files.push_back(zipOf(std::string("day") + std::to_string(d) + ".zip", day,
                              LocalNoon(2027, 1, 4 + static_cast<int>(d))));
    }
    const std::string errors = temp.file("errors");
    SamapiProgram server({"serve", "--db", db, "--mux", "77"}, errors);
    ASSERT_TRUE(server.awaitReady([] { return samapi::Installed(77); })) << ReadFile(errors);

    std::atomic<bool> done{false};
    std::atomic<std::size_t> lookups{0}, unanswered{0}, lost{0}, halfDays{0};
    std::thread looker([&] {
        std::vector<bool> seenNew(Days, false);
        while (!done) {
            for (std::size_t d = 0; d < Days; ++d) {
                const auto added = samapi::Lookup(77, samapi::MakeRequest(newCall(d)));
                const auto gone = samapi::Lookup(77, samapi::MakeRequest(callOf(1 + d * Changed)));
                const auto kept = samapi::Lookup(77, samapi::MakeRequest(callOf(Licences - 1)));
                lookups += 3;
                if (!added || !gone || !kept || (*added)[0] > NotFound || (*gone)[0] > NotFound) {
                    ++unanswered;
                    continue;
                }
                if ((*kept)[0] != Found) ++lost;
                // Looked up after the new one was seen, the cancelled one must be gone.
                if (seenNew[d] && (*gone)[0] == Found) ++halfDays;
                if ((*added)[0] == Found) seenNew[d] = true;
            }
        }
    });
    std::vector<std::string> args{"update", "--db", db};
    args.insert(args.end(), files.begin(), files.end());
    SamapiProgram updater(args, errors);
    const int status = updater.wait();
    std::this_thread::sleep_for(50ms); // lookups after the last commit too
    done = true;
    looker.join();
    EXPECT_EQ(status, 0) << ReadFile(errors);
    EXPECT_GT(lookups.load(), 30u);
    EXPECT_EQ(unanswered.load(), 0u);
    EXPECT_EQ(lost.load(), 0u);
    EXPECT_EQ(halfDays.load(), 0u);
    for (std::size_t d = 0; d < Days; ++d) {
        const auto added = samapi::Lookup(77, samapi::MakeRequest(newCall(d)));
        ASSERT_TRUE(added);
        EXPECT_EQ((*added)[0], Found) << d;
        EXPECT_EQ((*samapi::Lookup(77, samapi::MakeRequest(callOf(1 + d * Changed))))[0], NotFound);
    }
    EXPECT_EQ(server.end(), 0);
}

// An import that puts a new callbook in place of one that days were applied to: the server, its
// readers open on the old file and its write-ahead log, serves the new file as it is (the old
// file's log is never taken for the new one's), and the days applied to the new file after it.
TEST_F(Update, ServeFollowsAnImportOverAnUpdatedCallbookAndTheDaysAfterIt) {
    vektnc::ScopedEnvironment environment;
    environment.set("XDG_RUNTIME_DIR", temp.path());
    constexpr std::size_t Licences = 3000;
    const auto callOf = [](std::size_t i) { return std::string("B") + std::to_string(10000 + i); };
    const auto weeklyOf = [&](const std::string& street) {
        std::vector<Licence> set;
        for (std::size_t i = 0; i < Licences; ++i)
            set.push_back({std::to_string(500000 + i), callOf(i), "A", "E", "F", "L", street});
        return set;
    };
    weekly = weeklyOf("FIRST WEEK");
    importWeekly();
    const std::string errors = temp.file("errors");
    SamapiProgram server({"serve", "--db", db, "--mux", "78"}, errors);
    ASSERT_TRUE(server.awaitReady([] { return samapi::Installed(78); })) << ReadFile(errors);
    const auto streetOf = [](std::size_t i, const auto& callOf) {
        const auto reply = samapi::Lookup(78, samapi::MakeRequest(callOf(i)));
        return reply ? GetText(*reply, StreetSlot) : std::string("no reply");
    };
    // Every licence changed by a day, all answering threads' readers open on the file.
    std::vector<Licence> changed = weeklyOf("DAY ONE");
    ASSERT_TRUE(update({zipOf("one.zip", changed, LocalNoon(2027, 1, 4))}).ok);
    for (std::size_t i = 0; i < 200; ++i) ASSERT_EQ(streetOf(i * 7 % Licences, callOf), "DAY ONE");

    weekly = weeklyOf("SECOND WEEK");
    const ImportRun run = Import({zipOf("l_amat.zip", weekly, LocalNoon(2027, 1, 10))}, db);
    ASSERT_TRUE(run.ok);
    for (std::size_t i = 0; i < 200; ++i)
        ASSERT_EQ(streetOf(i * 11 % Licences, callOf), "SECOND WEEK") << i;
    ASSERT_TRUE(update({zipOf("two.zip", weeklyOf("DAY TWO"), LocalNoon(2027, 1, 11))}).ok);
    for (std::size_t i = 0; i < 200; ++i)
        ASSERT_EQ(streetOf(i * 13 % Licences, callOf), "DAY TWO") << i;
    EXPECT_EQ(server.end(), 0);
    EXPECT_EQ(ReadFile(errors).find("malformed"), std::string::npos) << ReadFile(errors);
}

// A callbook of the first format (licences without their identifiers, no dates): still served,
// and refused by update with what to do, unchanged.
TEST_F(Update, ACallbookOfTheFirstFormatIsServedButNotUpdated) {
    {
        std::string error;
        samapi::Database old =
            samapi::OpenDatabase(db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, error);
        ASSERT_TRUE(old) << error;
        ASSERT_TRUE(samapi::Execute(
            old.get(),
            ("PRAGMA application_id=" + std::to_string(samapi::CallbookApplicationId) +
             "; PRAGMA user_version=1; CREATE TABLE licence(callsign TEXT NOT NULL, class TEXT NOT "
             "NULL, last_name TEXT NOT NULL, first_name TEXT NOT NULL, middle_initial TEXT NOT "
             "NULL, street TEXT NOT NULL, city TEXT NOT NULL, state TEXT NOT NULL, zip TEXT NOT "
             "NULL, service TEXT NOT NULL); INSERT INTO licence VALUES ('K1OLD', 'E', 'SMITH', "
             "'JOHN', '', '1 MAIN ST', 'TOWN', 'CT', '06111', 'HA');")
                .c_str(),
            error))
            << error;
    }
    EXPECT_EQ(GetText(LookUp(db, "K1OLD"), LastNameSlot), "SMITH");
    const std::string before = ReadFile(db);
    const Run run = update({zipOf("l_am_mon.zip", monday, LocalNoon(2027, 1, 4))});
    EXPECT_FALSE(run.ok);
    EXPECT_EQ(run.problems, std::vector<std::string>{
                                db + ": made by an older samapi, without the licences' "
                                     "identifiers and dates (import the weekly file again)"});
    EXPECT_EQ(ReadFile(db), before);
}

} // namespace
