// SPDX-License-Identifier: GPL-2.0-or-later
// samapi import of the FCC's weekly zip file as it is published: the same callbook as from the
// unpacked files, and the faults of a damaged or hostile zip file refused by name.
#include "uls_fixture.h"
#include "zip_fixture.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

using namespace samapi_test;

void setModified(const std::string& path, std::time_t time) {
    const timespec times[2] = {{time, 0}, {time, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

struct ZipImport : ::testing::Test {
    TempDir temp;
    // In a folder of its own, which holds nothing else.
    std::string db = [this] {
        fs::create_directory(temp.file("books"));
        return temp.file("books/callbook.db");
    }();
    std::time_t sunday = LocalNoon(2027, 1, 3);
    // Licences of every kind: a person, a club, one inactive, one without its licensee record,
    // a licence whose callsign a newer one took, a damaged line.
    std::string hd =
        Lines({Hd("1001", "K1ABC", "A"), Hd("1002", "W2XYZ", "A", "HV"), Hd("1003", "N3OFF", "C"),
               Hd("1004", "KD4NEW", "A"), Hd("1005", "K1SAME", "A"), Hd("1006", "K1SAME", "A"),
               Hd("10x7", "K7BAD", "A")});
    std::string am = Lines({Am("1001", "K1ABC", "E"), Am("1002", "W2XYZ", ""),
                            Am("1005", "K1SAME", "T"), Am("1006", "K1SAME", "G")});
    std::string en = Lines(
        {En("1001", "K1ABC",
            {"L", "", "JOHN", "Q", "SMITH", "12 MAIN ST", "ANYTOWN", "CT", "06111"}),
         En("1001", "K1ABC", {"CE", "", "CONTACT", "", "PERSON"}),
         En("1002", "W2XYZ",
            {"L", "RADIO CLUB OF X", "", "", "", "", "SPRINGFIELD", "NJ", "07081", "PO BOX 99"}),
         En("1006", "K1SAME", {"L", "", "ANN", "", "NEWER"})});
    // The weekly file's other members, which the import passes over.
    std::vector<ZipEntry> others{{"CO.dat", "CO|1001|||comment\r\n", sunday},
                                 {"counts", "some counts\r\n", sunday}};

    std::string weeklyZip(const std::string& name) {
        std::vector<ZipEntry> entries{
            {"HD.dat", hd, sunday}, {"EN.dat", en, sunday}, {"AM.dat", am, sunday}};
        entries.insert(entries.end(), others.begin(), others.end());
        WriteZip(temp.file(name), entries);
        return temp.file(name);
    }
};

TEST_F(ZipImport, GivesTheSameCallbookAsTheUnpackedFilesInOneRoundOrMany) {
    const UlsFolder unpacked(temp, "unpacked", hd, am, en);
    for (const char* name : {"/HD.dat", "/AM.dat", "/EN.dat"})
        setModified(unpacked.path + name, sunday);
    const ImportRun fromFolder = Import({unpacked.path}, db);
    ASSERT_TRUE(fromFolder.ok);
    const std::string expected = DumpCallbook(db);
    EXPECT_NE(expected.find("weekly|2027-01-03|"), std::string::npos) << expected;
    EXPECT_NE(expected.find("1006|K1SAME|G|NEWER|ANN|"), std::string::npos) << expected;

    const std::string zip = weeklyZip("l_amat.zip");
    for (const std::size_t perRound : {LicenceTable::DefaultCapacity, std::size_t{1}}) {
        SCOPED_TRACE(std::to_string(perRound) + " licences a round");
        const ImportRun fromZip = Import({zip}, temp.file("zipped.db"), perRound);
        ASSERT_TRUE(fromZip.ok) << (fromZip.problems.empty() ? "" : fromZip.problems.back());
        EXPECT_EQ(DumpCallbook(temp.file("zipped.db")), expected);
        EXPECT_EQ(fromZip.summary.licences, fromFolder.summary.licences);
        EXPECT_EQ(fromZip.summary.lines, fromFolder.summary.lines);
        // The damaged line is named by the zip file and its member.
        EXPECT_EQ(fromZip.problems,
                  std::vector<std::string>{zip + ":HD.dat:7: unique system identifier \"10x7\" is "
                                                 "not a number"});
    }
    // The upper-case names of the FCC's files, or another case, in a folder of the zip.
    others.clear();
    WriteZip(temp.file("cased.zip"),
             {{"uls/hd.DAT", hd, sunday}, {"uls/En.dat", en, sunday}, {"uls/am.dat", am, sunday}});
    ASSERT_TRUE(Import({temp.file("cased.zip")}, temp.file("cased.db")).ok);
    EXPECT_EQ(DumpCallbook(temp.file("cased.db")), expected);
}

TEST_F(ZipImport, ADamagedOrHostileZipFileIsRefusedByNameAndTheCallbookStays) {
    ASSERT_TRUE(Import({weeklyZip("good.zip")}, db).ok);
    const std::string before = ReadFile(db);
    const std::string zip = temp.file("l_amat.zip");
    const struct {
        const char* what;
        std::function<void()> spoil;
        std::string problem; // the start of the last message
    } cases[] = {
        {"cut short", [&] { fs::resize_file(zip, fs::file_size(zip) / 2); },
         zip + ": not a usable zip file, or one cut short ("},
        {"no zip file at all", [&] { WriteFile(zip, Lines({"HD|1001|||K1ABC|A|HA"})); },
         zip + ": not a usable zip file, or one cut short ("},
        {"a member missing",
         [&] {
             WriteZip(zip, {{"HD.dat", hd, sunday}, {"AM.dat", am, sunday}});
         },
         "no EN.dat among the members of " + zip},
        {"a member that states far more than its bytes can hold",
         [&] { StateMemberSize(zip, "EN.dat", 0xF0000000u); },
         zip + ":EN.dat: states 4026531840 bytes, far more than its "},
        {"a member that inflates past the size it states",
         [&] { StateMemberSize(zip, "HD.dat", 100); },
         zip + ":HD.dat: inflates past the 100 bytes its zip file states"},
        {"a member that ends short of the size it states",
         [&] { StateMemberSize(zip, "AM.dat", static_cast<std::uint32_t>(am.size() + 5000)); },
         zip + ":AM.dat: "},
        {"licences of another radio service",
         [&] {
             WriteZip(zip, {{"HD.dat", Lines({Hd("2001", "WQAB123", "A", "ZA")}), sunday},
                            {"AM.dat", "", sunday},
                            {"EN.dat", "", sunday}});
         },
         zip + ":HD.dat:1: a licence of the radio service \"ZA\": not a file of amateur "
               "licences (HA, HV)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        weeklyZip("l_amat.zip");
        c.spoil();
        const ImportRun run = Import({zip}, db);
        EXPECT_FALSE(run.ok);
        ASSERT_FALSE(run.problems.empty());
        EXPECT_TRUE(run.problems.back().starts_with(c.problem)) << run.problems.back();
        EXPECT_EQ(ReadFile(db), before);
        EXPECT_EQ(StrayFilesBeside(db), std::vector<std::string>());
    }
}

} // namespace
