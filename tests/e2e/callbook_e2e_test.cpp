// SPDX-License-Identifier: GPL-2.0-or-later
// Ctrl-T against the real samapi server, and Ctrl-S, in the real vektnc in tmux.

#include "child_process.h"
#include "end_to_end.h"
#include "scoped_environment.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace vektnc {

namespace {

// A ULS record of `count` fields with the given ones filled in (numbered from 1).
std::string ulsRecord(const std::string& type, std::size_t count,
                      const std::vector<std::pair<std::size_t, std::string>>& fields) {
    // Fields that are not given stay empty but keep their place between the bars.
    std::vector<std::string> all(count);
    all[0] = type;
    // Field numbers have to be 1 to count, and 1 would overwrite the type. With {2, "1001"} and
    // {5, "W1AW"} an HD record starts HD|1001|||W1AW.
    for (const auto& [number, value] : fields) all[number - 1] = value;
    std::string line;
    // The bar goes before every field but the first, so 58 fields have 57 bars and none at the
    // end.
    for (std::size_t i = 0; i < count; ++i) line += (i ? "|" : "") + all[i];
    return line + "\r\n";
}

// samapi with its output and errors put away.
ProgramStart quietSamapi(std::vector<std::string> args) {
    // The program's path has to come first, ahead of the arguments the caller gave.
    args.insert(args.begin(), SAMAPI_PROGRAM);
    return std::move(ProgramStart(std::move(args)).toNull(1).to(2, 1));
}

class CallbookEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        // The skip returns from SetUp and the test body is not run, so nothing below is prepared
        // or needed.
        if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
        station.writeStandardFiles();
        // Written after the standard files so that it replaces their VEKTNC.CFG. The last line,
        // SAM, selects the callbook that Ctrl-T asks.
        station.writeFile("VEKTNC.CFG", "1\r\n9600\r\nN0CALL\r\n|\r\nLIGHTMAGENTA\r\nLIGHTCYAN\r\n"
                                        "KPC3\r\nnano\r\n10\r\nN\r\nSAM\r\n");
        std::filesystem::create_directories(station.dir() + "/uls");
        std::filesystem::create_directories(runtime);
        // The three files describe one station, tied together by 1001 in field 2 and the callsign
        // in field 5. HD gives the HA and AM the E of the record's first line; EN gives name and
        // address.
        station.writeFile(
            "uls/HD.dat",
            ulsRecord("HD", 58,
                      {{2, "1001"}, {5, "W1AW"}, {6, "A"}, {7, "HA"}, {8, "05/01/2019"}}));
        station.writeFile("uls/AM.dat", ulsRecord("AM", 18, {{2, "1001"}, {5, "W1AW"}, {6, "E"}}));
        station.writeFile("uls/EN.dat", ulsRecord("EN", 30,
                                                  {{2, "1001"},
                                                   {5, "W1AW"},
                                                   {6, "L"},
                                                   {9, "HIRAM"},
                                                   {10, "P"},
                                                   {11, "MAXIM"},
                                                   {16, "225 MAIN ST"},
                                                   {17, "NEWINGTON"},
                                                   {18, "CT"},
                                                   {19, "06111"}}));
        // The import must have finished before a test serves the database, so its exit code is
        // waited for here.
        ASSERT_EQ(ChildProgram(quietSamapi({"import", "--db", db, station.dir() + "/uls"})).wait(),
                  0);
        // The terminal and the server meet in a runtime folder of this test's own.
        environment.set("XDG_RUNTIME_DIR", runtime);
        // This number comes back in the name of the server's socket, samapi-200.sock. Like the
        // folder, it has to be set before the terminal and the server start.
        environment.set("SAMAPI", "200");
    }
    [[nodiscard]] ::testing::AssertionResult startReady() {
        station.startTnc();
        station.startTerminal("/NOCQ");
        return PassedToReady(station);
    }

    ScopedEnvironment environment;
    // Declared ahead of runtime and db, whose initialisers call station.dir(). Members are built
    // in this order.
    Station station{"callbook"};
    std::string runtime = station.dir() + "/run";
    std::string db = station.dir() + "/callbook.db";
    // Empty until a test assigns a started server. As the last member it is destroyed first, while
    // the station still exists.
    ChildProgram server;
};

TEST_F(CallbookEndToEnd, CtrlTShowsTheNoticeWithoutSamapiAndTheRecordWithIt) {
    ASSERT_TRUE(startReady());
    station.keys({"C-t"});
    ASSERT_TRUE(station.waitForText(" *** SAMAPI not installed")) << station.screen();
    EXPECT_NE(station.row(8).find("You must load SAMAPI into memory"), std::string::npos);
    // The notice has to go before the second Ctrl-T, so that the key meets the terminal and not
    // the old pop-up.
    ASSERT_TRUE(WaitUntil([&] { return station.screen().find("SAMAPI") == std::string::npos; }));

    server = ChildProgram(quietSamapi({"serve", "--db", db}));
    // The socket is the sign that the server can be reached; a Ctrl-T before that could bring the
    // notice again.
    ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(runtime + "/samapi-200.sock"); }));
    station.keys({"C-t"});
    ASSERT_TRUE(station.waitForText(" Callsign : ")) << station.screen();
    // Typed in lower case, yet the record stored as W1AW has to be found.
    station.keys({"w1aw", "Enter"});
    ASSERT_TRUE(station.waitForText("HIRAM P MAXIM")) << station.screen();
    // Offset 39 is column 40: the frame, 24 columns of text and the frame again, 26 in all.
    EXPECT_EQ(station.row(7).substr(39, 26), "\xba"
                                             "W1AW  (HA)   LC : E     \xba");
    EXPECT_EQ(station.row(10).substr(40, 19), "NEWINGTON, CT 06111");
    EXPECT_EQ(station.attr(41, 7), 0x1b);
    station.keys({"Enter"});
    ASSERT_TRUE(WaitUntil([&] { return station.screen().find("MAXIM") == std::string::npos; }));
    // The callsign was typed into the pop-up, so none of it may show up among the bytes the TNC
    // got.
    EXPECT_EQ(station.received().find("w1aw"), std::string::npos) << "nothing went to the TNC";
}

TEST_F(CallbookEndToEnd, CtrlSBlanksTheScreenAndAKeyBringsItBack) {
    ASSERT_TRUE(startReady());
    station.keys({"C-s"});
    // Both conditions must hold in one look: the status line gone and the blanker's text there. A
    // screen that is merely empty does not pass.
    ASSERT_TRUE(WaitUntil([&] {
        return station.screen().find("ALT-X = Exit") == std::string::npos &&
               station.screen().find("KORVAN TNC") != std::string::npos;
    })) << station.screen();
    station.keys({"z"});
    ASSERT_TRUE(WaitUntil([&] { return station.row(1).starts_with("ALT-X = Exit"); }))
        << station.screen();
    // The key that ends the blanking is not swallowed; it goes on to the TNC like any typed key.
    ASSERT_TRUE(WaitUntil([&] { return station.received().ends_with("z"); }))
        << "the waking key is typed";
}

} // namespace

} // namespace vektnc
