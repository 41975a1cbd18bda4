// SPDX-License-Identifier: GPL-2.0-or-later
// samapi import: from small ULS files to the callbook the server answers from.
#include "child_run.h"
#include "file_size_limit.h"
#include "uls_fixture.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <unistd.h>

namespace {

using namespace samapi_test;

// Each reply the tests get from an imported callbook is unpacked by `show` into this struct, so
// one comparison covers the status and ten text slots together. Most tests write small ULS files,
// import them, look callsigns up and compare with a literal. `show` and the literals fill the
// members by position, so a member added or moved here has to move there and in the printing
// operator too. `TypicalSet` supplies the input files, and tests overwrite one of them to make
// their case.
struct Shown {
    int status;
    std::string callsign, operatorClass, last, first, middle, street, city, state, zip, code;
    bool operator==(const Shown&) const = default;
};

// GoogleTest prints values with this when a comparison fails; the bars keep empty fields and
// trailing spaces visible.
std::ostream& operator<<(std::ostream& out, const Shown& s) {
    return out << s.status << " [" << s.callsign << "|" << s.operatorClass << "|" << s.last << "|"
               << s.first << "|" << s.middle << "|" << s.street << "|" << s.city << "|" << s.state
               << "|" << s.zip << "|" << s.code << "]";
}

// Byte 0 of a reply is its status; the slots follow in the order of the members of `Shown`.
Shown show(const Reply& reply) {
    return {reply[0],
            GetText(reply, CallsignSlot),
            GetText(reply, OperatorClassSlot),
            GetText(reply, LastNameSlot),
            GetText(reply, FirstNameSlot),
            GetText(reply, MiddleInitialSlot),
            GetText(reply, StreetSlot),
            GetText(reply, CitySlot),
            GetText(reply, StateSlot),
            GetText(reply, ZipSlot),
            GetText(reply, ServiceCodeSlot)};
}

// The middle initial is empty here, while a licence that is found without one shows a single
// space, so the two cases cannot be mixed up.
const Shown NotThere{1, "", "", "", "", "", "", "", "", "", ""};

// A record's first `count` fields, as a file cut short inside the record ends.
std::string firstFields(const std::string& record, std::size_t count) {
    // After each step `at` stands just past the next separator, and the final substr drops the
    // last one: for "EN|1006|x" and a count of 2, `at` goes 3, 8 and the result is "EN|1006". The
    // count must be at least 1 and no more than the separators in the record, since a failed find
    // wraps `at` round to 0 and the search starts again.
    std::size_t at = 0;
    for (std::size_t i = 0; i < count; ++i) at = record.find('|', at) + 1;
    return record.substr(0, at - 1);
}

// A set with one licence of each kind the import has to tell apart.
struct TypicalSet : ::testing::Test {
    // Has to stay the first member, because `db` and `uls` are initialised from it.
    TempDir temp;
    // The callbook has a folder apart from the ULS files, so tests can count that folder's entries
    // to find temporary files left behind.
    std::string db = temp.file("data/vektnc/callbook.db");
    // Eight headers carry seven identifiers and six callsigns. Four callsigns are left as
    // licences: K1ABC, W2XYZ, KD4NEW and K6SAME. The file texts are given in the order HD, AM, EN,
    // and only AM gets bare LF line ends.
    UlsFolder uls{
        temp, "uls",
        Lines({Hd("1001", "K1ABC", "A"),
               Hd("1002", "w2xyz", "A", "HV"), // a club, spelt in lower case
               Hd("1003", "N3OLD", "E"),       // expired
               Hd("1004", "KD4NEW", "A"),      // no AM or EN record
               Hd("1005", "AB5CD", "A"),       // cancelled by its later header
               Hd("1005", "AB5CD", "C"),
               Hd("1006", "K6SAME", "A"),   // an old licence of a callsign ...
               Hd("1099", "K6SAME", "A")}), // ... and the newer one
        Lines({Am("1001", "K1ABC", "E"), Am("1002", "W2XYZ", ""), Am("1003", "N3OLD", "G"),
               Am("1005", "AB5CD", "T"), Am("1006", "K6SAME", "T"), Am("1099", "K6SAME", "g")},
              "\n"), // LF line ends
        Lines({En("1001", "K1ABC",
                  {"L", "SMITH, JOHN Q", "JOHN", "Q", "SMITH", "12 MAIN ST", "ANYTOWN", "CT",
                   "061111234"}),
               En("1002", "W2XYZ",
                  {"L", "SPRINGFIELD AMATEUR RADIO ASSOCIATION", "", "", "", "", "SPRINGFIELD",
                   "NJ", "07081", "PO BOX 99"}),
               En("1002", "W2XYZ",
                  {"CL", "DOE, JANE", "JANE", "", "DOE", "1 ELM ST", "SPRINGFIELD", "NJ"}),
               En("1003", "N3OLD", {"L", "OLD, AL", "AL", "", "OLD"}),
               En("1006", "K6SAME", {"L", "FORMER, FRED", "FRED", "", "FORMER"}),
               En("1099", "K6SAME",
                  {"L", "NEWER, NED", "NED", "", "NEWER", "9 PINE RD", "SALEM", "OR", "97301"})})};
};

// Checks the whole answer for each callsign of the set, including the widths of the slots: the ZIP
// 061111234 comes back as 06111, and the club's name is cut to its first 20 characters, which end
// in the space after AMATEUR.
TEST_F(TypicalSet, KeepsTheActiveLicencesWithClassNamesAndAddress) {
    const ImportRun run = Import({uls.path}, db);
    ASSERT_TRUE(run.ok);
    // A licence without AM or EN records, such as KD4NEW, is no problem to report.
    EXPECT_EQ(run.problems, std::vector<std::string>());
    // Six callsigns less the expired N3OLD and the cancelled AB5CD; K6SAME counts once although
    // two active licences carry it.
    EXPECT_EQ(run.summary.licences, 4u);
    EXPECT_EQ(show(LookUp(db, "K1ABC")), (Shown{0, "K1ABC", "E", "SMITH", "JOHN", "Q", "12 MAIN ST",
                                                "ANYTOWN", "CT", "06111", "HA"}));
    // A club: its name stands for the last name, its PO box for the street; the contact's
    // record is passed over.
    EXPECT_EQ(show(LookUp(db, "W2XYZ")), (Shown{0, "W2XYZ", "", "SPRINGFIELD AMATEUR ", "", " ",
                                                "PO BOX 99", "SPRINGFIELD", "NJ", "07081", "HV"}));
    // The header alone is enough for an answer with status 0, with the other fields blank.
    EXPECT_EQ(show(LookUp(db, "KD4NEW")),
              (Shown{0, "KD4NEW", "", "", "", " ", "", "", "", "", "HA"}));
    // All fields come from identifier 1099 and none from 1006, and the class given as "g" is
    // answered in upper case.
    EXPECT_EQ(show(LookUp(db, "K6SAME")), (Shown{0, "K6SAME", "G", "NEWER", "NED", " ", "9 PINE RD",
                                                 "SALEM", "OR", "97301", "HA"}));
    // N3OLD has good AM and EN records, so only its header's status keeps it out.
    EXPECT_EQ(show(LookUp(db, "N3OLD")), NotThere);
    // Both headers have identifier 1005, and the later one with status C overrides the earlier A.
    EXPECT_EQ(show(LookUp(db, "AB5CD")), NotThere);
}

TEST_F(TypicalSet, MatchesCallsignsWithoutRegardToCase) {
    ASSERT_TRUE(Import({uls.path}, db).ok);
    for (const char* typed : {"k1abc", "K1aBc", "w2xyz"})
        EXPECT_EQ(LookUp(db, typed)[0], 0) << typed;
    // The answer carries the callsign as the callbook has it, not as it was typed.
    EXPECT_EQ(GetText(LookUp(db, "k1abc"), CallsignSlot), "K1ABC");
    // Only the first 6 characters are asked for, and a prefix is no match.
    EXPECT_EQ(LookUp(db, "kd4newxyz")[0], 0);
    // "K1ABC-1" is asked for as "K1ABC-", which differs from K1ABC in its sixth character, so
    // cutting the request does not turn it into a match.
    for (const char* typed : {"k1ab", "", "K1ABC-1"}) EXPECT_EQ(LookUp(db, typed)[0], 1) << typed;
}

TEST_F(TypicalSet, TakesTheFilesOneByOneWhateverTheCaseOfTheirNames) {
    fs::rename(uls.path + "/EN.dat", uls.path + "/en.DAT");
    // An extra file is passed over only when a folder is imported; one named as an input of its
    // own fails the import.
    WriteFile(uls.path + "/CO.dat", "CO|1001|||K1ABC|comment\r\n"); // other ULS files: ignored
    EXPECT_TRUE(Import({uls.path}, db).ok);
    EXPECT_TRUE(Import({uls.path + "/HD.dat", uls.path + "/AM.dat", uls.path + "/en.DAT"}, db).ok);
    EXPECT_EQ(LookUp(db, "K1ABC")[0], 0);
}

// Bad lines cost only themselves as long as they do not outnumber the records. EN.dat has six of
// each here and still passes, while the failing case with seven damaged lines to six records is
// refused.
TEST_F(TypicalSet, DamagedLinesAreReportedWithTheirLineAndSkipped) {
    WriteFile(uls.path + "/HD.dat",
              Lines({Hd("1001", "K1ABC", "A"), Hd("1002", "W2 XYZ", "A"), Hd("1003", "", "A"),
                     Hd("1004", "KD4NEW", "A"), Hd("1005", "AB5CD", ""), Hd("1006", "K6SAME", "A"),
                     Hd("1007", "N7OK", "A"), Hd("-0", "N8SIGN", "A")}));
    WriteFile(uls.path + "/EN.dat",
              Lines({En("1001", "K1ABC", {"L", "SMITH, JOHN", "JOHN", "", "SMITH"}),
                     "EN|1002|||W2XYZ|L|cut short", "", // an empty line is no damage
                     "AM|1004|||KD4NEW|T", "a line without separators",
                     Record("EN", 30, {{2, "10x3"}, {6, "L"}}), std::string(9000, 'x'),
                     En("1006", "K6SAME", {"L", "", "", "", "LAST"}),
                     En("1006", "K6SAME", {"CL", "", "", "", "CONTACT"}),
                     En("1001", "K1ABC", {"CL", "", "", "", "CONTACT"}), "EN|1007|||N7OK|L",
                     En("1003", "N3OLD", {"L", "", "", "", "OLD"})}) +
                  En("1004", "KD4NEW", {"L", "", "KIM", "", "NEW"})); // no line end
    const ImportRun run = Import({uls.path}, db);
    EXPECT_TRUE(run.ok);
    const std::string hd = uls.path + "/HD.dat:", en = uls.path + "/EN.dat:";
    // The comparison includes the order: problems in HD.dat come before those in EN.dat, and each
    // file's come in line order.
    EXPECT_EQ(run.problems, (std::vector<std::string>{
                                hd + "2: call sign \"W2 XYZ\" is not valid",
                                hd + "3: call sign \"\" is not valid",
                                hd + "5: no licence status",
                                hd + "8: unique system identifier \"-0\" is not a number",
                                en + "2: 7 fields where EN records have at least 19",
                                en + "4: a record of type \"AM\" where EN records belong",
                                en + "5: no '|' between fields",
                                en + "6: unique system identifier \"10x3\" is not a number",
                                en + "7: a line longer than 8192 bytes",
                                en + "11: 6 fields where EN records have at least 19",
                            }));
    // Four from HD.dat and six from EN.dat.
    EXPECT_EQ(run.summary.damagedLines, 10u);
    EXPECT_EQ(run.summary.licences, 4u);
    // The contact record (CL) comes later in the file than the licensee's (L) but must not replace
    // it; the same holds for K6SAME.
    EXPECT_EQ(show(LookUp(db, "K1ABC")).last, "SMITH");
    EXPECT_EQ(show(LookUp(db, "K6SAME")).last, "LAST");
    // A last line without a line end is accepted when it has all its fields; only a shorter one
    // means a file cut short.
    EXPECT_EQ(show(LookUp(db, "KD4NEW")).last, "NEW");
    // Its only EN record was damaged, so the licence stays but has no name or address.
    EXPECT_EQ(show(LookUp(db, "N7OK")), (Shown{0, "N7OK", "", "", "", " ", "", "", "", "", "HA"}));
}

TEST_F(TypicalSet, AFailedImportLeavesTheOldCallbookAndNoTemporaryFile) {
    ASSERT_TRUE(Import({uls.path}, db).ok);
    const std::string before = ReadFile(db);
    const std::string hd = uls.path + "/HD.dat", am = uls.path + "/AM.dat",
                      en = uls.path + "/EN.dat";
    const std::string good = ReadFile(en);
    const struct {
        const char* what;
        std::string file, bytes;
        std::vector<std::string> inputs;
        std::string problem;
    } cases[] = {
        {"a CSV file",
         hd,
         "callsign,name\r\nK1ABC,John\r\n",
         {uls.path},
         hd + ":1: not a ULS HD file: no '|' between fields"},
        {"the wrong ULS file",
         am,
         Lines({En("1001", "K1ABC", {"L"})}),
         {uls.path},
         am + ":1: not a ULS AM file: a record of type \"EN\" where AM records belong"},
        {"binary bytes",
         en,
         std::string("\x7f"
                     "ELF\x02\x01\x01\0\0\0",
                     10),
         {uls.path},
         en + ":1: not a ULS EN file: no '|' between fields"},
        {"mostly damaged lines",
         en,
         good + Lines({"EN|1", "EN|2", "EN|3", "EN|4", "EN|5", "EN|6", "EN|7"}),
         {uls.path},
         en + ": more damaged lines than records: not a usable ULS EN file"},
        {"no active licence",
         hd,
         Lines({Hd("1003", "N3OLD", "E")}),
         {uls.path},
         hd + ": no active licences"},
        // A download or copy that stopped inside a line: the last line has no line end and
        // fewer fields than the records before it, even when it has all the fields read.
        {"an HD file cut short",
         hd,
         Lines({Hd("1001", "K1ABC", "A")}) + Hd("1004", "KD4NEW", "A").substr(0, 28),
         {uls.path},
         hd + ":2: the last line ends after 8 of 58 fields: the file is cut short"},
        {"an EN file cut short after the fields read",
         en,
         good + firstFields(En("1006", "K6SAME", {"L", "", "", "", "LAST", "1 ELM ST"}), 25),
         {uls.path},
         en + ":7: the last line ends after 25 of 30 fields: the file is cut short"},
        {"a file missing", en, "", {hd, am}, "no EN.dat among the files to import"},
        {"a file that is none of the three",
         en,
         good,
         {hd, am, en, uls.path + "/x.txt"},
         uls.path + "/x.txt: No such file or directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string saved = ReadFile(c.file);
        WriteFile(c.file, c.bytes);
        const ImportRun run = Import(c.inputs, db);
        WriteFile(c.file, saved);
        EXPECT_FALSE(run.ok);
        ASSERT_FALSE(run.problems.empty());
        EXPECT_EQ(run.problems.back(), c.problem);
        EXPECT_EQ(ReadFile(db), before);
        EXPECT_EQ(StrayFilesBeside(db), std::vector<std::string>());
    }
    WriteFile(uls.path + "/x.txt", "");
    EXPECT_EQ(Import({hd, am, en, uls.path + "/x.txt"}, db).problems.back(),
              uls.path + "/x.txt: not one of HD.dat, AM.dat and EN.dat");
}

// Every callsign's answer, from the callbook at `db`.
std::map<std::string, Shown> answersOf(const std::string& db, const std::set<std::string>& calls) {
    // Callsigns without a licence are kept in the map too, with their not-found answer, so a round
    // that wrongly adds one shows up in the comparison.
    std::map<std::string, Shown> answers;
    for (const std::string& call : calls) answers[call] = show(LookUp(db, call));
    return answers;
}

// Held to fewer licences than a set has, the import goes in rounds by identifier; the callbook
// comes out the same, whether the headers come in identifier order or not, with a licence's
// later headers and a callsign's newer licence in another round than the earlier ones.
TEST_F(TypicalSet, RoundsOfFewLicencesGiveTheSameCallbookAsOne) {
    // A shuffled set: identifiers and callsigns from small pools, so that both repeat.
    std::uint64_t state = 42;
    // An xorshift generator, giving numbers from 0 to n - 1. The fixed seed makes the same set on
    // every run; it must not be 0, because the state would then stay 0.
    const auto below = [&state](std::uint64_t n) {
        state ^= state << 13, state ^= state >> 7, state ^= state << 17;
        return static_cast<std::size_t>(state % n);
    };
    std::vector<std::string> hd, am, en;
    std::set<std::string> calls;
    // With 120 records over 70 identifiers and 72 callsigns, both are sure to repeat.
    for (int i = 0; i < 120; ++i) {
        const std::string id = std::to_string(2000 + below(70));
        const std::string call = std::string("K")
                                     .append(std::to_string(below(9)))
                                     .append("Q")
                                     .append(1, static_cast<char>('A' + below(8)));
        calls.insert(call);
        hd.push_back(Hd(id, call, below(4) == 0 ? "E" : "A", i % 5 ? "HA" : "HV"));
        am.push_back(Am(id, call, std::string(1, "TGEA"[below(4)])));
        // First and last name carry the identifier, as in F2005 and L2005, so a record joined to
        // the wrong licence changes the answer.
        en.push_back(En(id, call, {below(5) == 0 ? "CL" : "L", "", "F" + id, "", "L" + id}));
    }
    UlsFolder shuffled(temp, "shuffled", Lines(hd), Lines(am), Lines(en));
    const std::set<std::string> typicalCalls{"K1ABC",  "W2XYZ", "N3OLD",
                                             "KD4NEW", "AB5CD", "K6SAME"};
    for (const auto& [folder, set] : {std::pair{uls.path, typicalCalls}, {shuffled.path, calls}}) {
        const ImportRun whole = Import({folder}, db);
        ASSERT_TRUE(whole.ok);
        // Taken before the loop, because the imports by rounds replace this same callbook.
        const auto expected = answersOf(db, set);
        for (const std::size_t perRound : {1, 2, 3, 5, 8, 13}) {
            SCOPED_TRACE(folder + ", " + std::to_string(perRound) + " licences a round");
            const ImportRun rounds = Import({folder}, db, perRound);
            ASSERT_TRUE(rounds.ok) << (rounds.problems.empty() ? "" : rounds.problems.back());
            EXPECT_EQ(rounds.summary.licences, whole.summary.licences);
            // However many rounds an import takes, its lines are counted once and its problems
            // reported once.
            EXPECT_EQ(rounds.summary.lines, whole.summary.lines);
            EXPECT_EQ(rounds.problems, whole.problems);
            EXPECT_EQ(answersOf(db, set), expected);
        }
    }
}

// A licence holds its identifier in 32 bits, as the distance from its round's lowest:
// identifiers 2^32 apart and far beyond 2^32 keep their own records, in one round or several.
TEST_F(TypicalSet, IdentifiersFarApartKeepTheirOwnRecords) {
    // 4294967303 is 2^32 + 7, so its low 32 bits equal those of the first identifier, and their
    // distance of 2^32 is one more than 32 bits can hold. 1099511627776 is 2^40, whose low 32 bits
    // are all 0.
    const std::vector<std::string> ids{"7", "4294967303", "4294967304", "1099511627776",
                                       "999999999999999999"};
    // Appended in steps: GCC 12 warns falsely (-Wrestrict) on "K" + std::to_string(i) + "ID".
    const auto callOf = [](std::size_t i) {
        std::string call = "K";
        call += std::to_string(i);
        call += "ID";
        return call;
    };
    std::vector<std::string> hd, am, en;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        const std::string call = callOf(i);
        hd.push_back(Hd(ids[i], call, "A"));
        // One class letter for each identifier; a longer list of identifiers needs a longer string
        // here and in the check below.
        am.push_back(Am(ids[i], call, std::string(1, "EGTAN"[i])));
        en.push_back(En(ids[i], call, {"L", "", "", "", "L" + ids[i]}));
    }
    const UlsFolder far(temp, "far", Lines(hd), Lines(am), Lines(en));
    // The default capacity has room for all five licences by number, so there only the distance
    // between identifiers can force a new round.
    for (const std::size_t perRound :
         {LicenceTable::DefaultCapacity, std::size_t{1}, std::size_t{2}}) {
        SCOPED_TRACE(std::to_string(perRound) + " licences a round");
        const ImportRun run = Import({far.path}, db, perRound);
        ASSERT_TRUE(run.ok) << (run.problems.empty() ? "" : run.problems.back());
        EXPECT_EQ(run.summary.licences, ids.size());
        for (std::size_t i = 0; i < ids.size(); ++i) {
            const Shown shown = show(LookUp(db, callOf(i)));
            EXPECT_EQ(shown.operatorClass, std::string(1, "EGTAN"[i])) << ids[i];
            EXPECT_EQ(shown.last, "L" + ids[i]);
        }
    }
}

TEST_F(TypicalSet, ACallbookThatCannotBeWrittenFailsTheImportAndTheOldOneStays) {
    ASSERT_TRUE(Import({uls.path}, db).ok);
    const std::string before = ReadFile(db);
    // A full disk, played by a limit on the size of files, in a process of its own.
    const vektnc::ChildOutcome outcome = vektnc::RunInChild([&] {
        const vektnc::FileSizeLimit full(8192);
        const ImportRun run = Import({uls.path}, db);
        const bool named =
            !run.problems.empty() && run.problems.back().starts_with(db + ".import-");
        if (run.ok || !named) _exit(1);
    });
    EXPECT_TRUE(outcome.finished && outcome.exitCode == 0) << outcome.errorOutput;
    EXPECT_EQ(ReadFile(db), before);
    EXPECT_EQ(StrayFilesBeside(db), std::vector<std::string>());
}

TEST_F(TypicalSet, AReaderSeesTheNewCallbookOnceAnImportReplacedIt) {
    ASSERT_TRUE(Import({uls.path}, db).ok);
    // The same reader is kept across both imports, so it has to notice by itself that the file was
    // replaced.
    CallbookReader reader(db, [](const std::string&) {});
    EXPECT_EQ(reader.answer(MakeRequest("K1ABC"))[0], 0);
    // N3OLD is now the only active licence; its name comes from the EN.dat that was there all
    // along.
    WriteFile(uls.path + "/HD.dat", Lines({Hd("1003", "N3OLD", "A")}));
    ASSERT_TRUE(Import({uls.path}, db).ok);
    EXPECT_EQ(reader.answer(MakeRequest("K1ABC"))[0], 1);
    EXPECT_EQ(GetText(reader.answer(MakeRequest("n3old")), LastNameSlot), "OLD");
}

// Keeps the manual's example true: the records printed there are imported and must give the answer
// expected here.
TEST(ManualSample, TheThreeRecordsOfSamapisManualImportAsTheManualShowsThem) {
    TempDir temp;
    std::map<std::string, std::string> files;
    std::istringstream manual(ReadFile(VEKTNC_SOURCE_DIR "/tools/samapi/samapi.1"));
    for (std::string line; std::getline(manual, line);)
        for (const char* type : {"HD", "AM", "EN"})
            if (line.starts_with(std::string(type) + "|")) files[type] += line + "\r\n";
    // Entries are made only for types that were found, so 3 means each occurs at least once. This
    // has to come before the lookups below, which would add missing types as empty files.
    ASSERT_EQ(files.size(), 3u);
    UlsFolder uls(temp, "uls", files["HD"], files["AM"], files["EN"]);
    const ImportRun run = Import({uls.path}, temp.file("callbook.db"));
    ASSERT_TRUE(run.ok) << (run.problems.empty() ? "" : run.problems.back());
    EXPECT_EQ(run.problems, std::vector<std::string>());
    EXPECT_EQ(show(LookUp(temp.file("callbook.db"), "K1ABC")),
              (Shown{0, "K1ABC", "E", "SMITH", "JOHN", "Q", "12 MAIN ST", "ANYTOWN", "CT", "06111",
                     "HA"}));
}

TEST(CallbookReader, AnswersAnErrorWithoutAUsableCallbookOrForAnotherCommand) {
    TempDir temp;
    std::vector<std::string> log;
    CallbookReader reader(temp.file("callbook.db"),
                          [&](const std::string& l) { log.push_back(l); });
    EXPECT_EQ(reader.answer(MakeRequest("K1ABC"))[0], 2);
    EXPECT_EQ(reader.answer(MakeRequest("K1ABC"))[0], 2);
    EXPECT_EQ(log.size(), 1u) << "one line for the missing callbook, not one per lookup";
    // The file exists now but cannot be read as a callbook, which gives the same status 2 as a
    // missing one.
    WriteFile(temp.file("callbook.db"), "not a database at all");
    EXPECT_EQ(reader.answer(MakeRequest("K1ABC"))[0], 2);
    Request other = MakeRequest("K1ABC");
    // The first byte of a request is its command; another command is refused whatever the state of
    // the callbook.
    other[0] = 5;
    EXPECT_EQ(reader.answer(other), StatusReply(BadRequest));
}

} // namespace
