// SPDX-License-Identifier: GPL-2.0-or-later
// The Station ID Options pop-up: adding, deleting and editing the records of STATION.DAT.

#include "platform/terminal/keys.h"
#include "screen/status_area.h"
#include "screen/windows.h"
#include "station_bytes.h"
#include "stations/station_database.h"
#include "terminal_fixture.h"

#include <filesystem>
#include <unistd.h>

namespace vektnc {

namespace {
// Runs the whole pop-up on scripted keys against a real STATION.DAT in the current directory. Each
// test queues keys, calls run() and compares the file byte for byte; notices are read from the
// console's last picture, since they are gone by the time the pop-up returns.
class StationOptions : public TerminalFixture {
protected:
    void SetUp() override {
        DrawStatusArea(ctx.screen);
        RestoreTerminalWindow(ctx.screen);
        ctx.screen.write("terminal text");
        ctx.state.connection.stationName = "Hiram";
        ctx.state.connection.stationCallsign = "W1AW";
        // Taken last, so that it includes the terminal text a pop-up has to put back.
        screenBefore = screenRows();
    }
    // Runs the pop-up over the keys typed so far.
    void run() {
        // The pop-up handles one choice and returns. The script must therefore hold exactly the
        // keys it reads: with too few it throws KeyScriptExhausted, and any left over fail the
        // check on remaining().
        StationIdOptions(ctx);
        EXPECT_EQ(screenRows(), screenBefore) << "every pop-up is closed";
        EXPECT_EQ(keys.remaining(), 0u);
        EXPECT_EQ(ctx.state.connection.stationName, "Hiram")
            << "the connected station is left alone";
        EXPECT_EQ(ctx.state.connection.stationCallsign, "W1AW");
        // Rewriting goes through STATION.NEW, which must not stay behind whether the choice
        // succeeded or was refused.
        EXPECT_FALSE(fileExists("STATION.NEW"));
    }
    std::vector<std::string> screenRows() const {
        std::vector<std::string> rows;
        for (int row = 1; row <= 25; ++row) rows.push_back(rowText(row));
        return rows;
    }
    // A row of the last picture shown, columns `from` to `to`.
    std::string shown(int row, int from, int to) const {
        // Columns count from 1 and include both ends, so 6 to 33 gives 28 characters from index 5.
        return console.rowOf(console.history.size() - 1, row).substr(from - 1, to - from + 1);
    }
    // Virtual time since `start`: how long the notices stood.
    std::int64_t elapsedSince(std::int64_t start) const { return clock.now() - start; }

    const std::string hiram = StationBytes("Hiram", "W1AW");
    const std::string bob = StationBytes("Bob", "K1ABC");
    std::vector<std::string> screenBefore;
};
} // namespace

TEST_F(StationOptions, TheMenuAndTheKeysThatLeaveIt) {
    // Enter, Escape and Q in either case leave the menu. In the last script x and z are ignored
    // first.
    for (const char* keysTyped : {"\r", "\x1b", "q", "xzQ"}) {
        keys.type(keysTyped);
        run();
        EXPECT_FALSE(fileExists("STATION.DAT")) << keysTyped;
    }
    keys.type("x");
    // The keys run out while the menu waits, and the exception leaves it on screen to be examined.
    // run() would not do here, as it expects the pop-up to return with the screen restored.
    EXPECT_THROW(StationIdOptions(ctx), KeyScriptExhausted);
    EXPECT_EQ(shown(6, 6, 33), "          Station ID Options");
    EXPECT_EQ(shown(8, 6, 24), "    [A]dd Stations ");
    EXPECT_EQ(shown(9, 6, 27), "    [D]elete Stations ");
    EXPECT_EQ(shown(10, 6, 25), "    [E]dit Stations ");
    EXPECT_EQ(shown(11, 6, 16), "    [Q]uit ");
    EXPECT_EQ(shown(13, 6, 17), " Choice :   ") << "an ignored key is not echoed";
    // Column 11 of row 8 is the A of [A]dd, the letter to press.
    EXPECT_EQ(attrAt(11, 8), 15);
}

TEST_F(StationOptions, AddAppendsARecordCreatingTheFileWhenMissing) {
    keys.type("a").type("w1aw").press(Key::Enter).type("Hiram").press(Key::Enter);
    run();
    EXPECT_EQ(readFile("STATION.DAT"), hiram);

    // The four stray bytes are not a whole record, so the new one takes their place instead of
    // following them, which would put it out of step. The callsign is stored in capitals, the name
    // as typed.
    writeFile("STATION.DAT", hiram + "junk");
    keys.type("A").type("kb1xyz-10x").press(Key::Enter).type("Christopher").press(Key::Enter);
    run();
    EXPECT_EQ(readFile("STATION.DAT"), hiram + StationBytes("Christophe", "KB1XYZ-10"))
        << "cut to 9 and 10 characters, written after the last whole record";
}

TEST_F(StationOptions, AddWithAnEmptyCallsignOrNameWritesNothing) {
    // An empty answer at either prompt ends the pop-up at once, before STATION.DAT is created.
    for (const char* typed : {"a\r", "aw1aw\r\r"}) {
        keys.type(typed);
        run();
        EXPECT_FALSE(fileExists("STATION.DAT")) << typed;
    }
}

TEST_F(StationOptions, AddRefusesACallsignThatIsStoredAlready) {
    writeFile("STATION.DAT", hiram + StationBytes("Nine", "KB1XYZ-10"));
    // The typed callsign is put in capitals and cut to nine characters before it is compared, so
    // both of these are duplicates.
    for (const char* typed : {"w1aw", "KB1XYZ-10X"}) {
        keys.type("a").type(typed).press(Key::Enter).type("Other").press(Key::Enter);
        const std::int64_t start = clock.now();
        run();
        EXPECT_EQ(elapsedSince(start), 3000) << typed;
        EXPECT_EQ(readFile("STATION.DAT"), hiram + StationBytes("Nine", "KB1XYZ-10")) << typed;
    }
    // The frame fits its notice: 18 characters inside and a corner on each side make columns 10 to
    // 29.
    EXPECT_EQ(shown(6, 10, 29),
              "\xd6\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xb7");
    EXPECT_EQ(shown(7, 11, 28), " KB1XYZ-10 Exists ");
}

TEST_F(StationOptions, DeleteDropsEveryRecordOfTheCallsign) {
    // Both W1AW records go, and so does the incomplete tail, since only whole records are carried
    // over.
    writeFile("station.dat", hiram + bob + StationBytes("Again", "W1AW") + "junk");
    keys.type("d").type("w1aw").press(Key::Enter);
    run();
    EXPECT_EQ(readFile("station.dat"), bob);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), {}), 1)
        << "the file of any spelling is replaced, no second one is made";

    // An unknown callsign and an empty one both leave the contents as they were.
    keys.type("d").type("N0NE").press(Key::Enter);
    run();
    EXPECT_EQ(readFile("station.dat"), bob);
    keys.type("d").press(Key::Enter);
    run();
    EXPECT_EQ(readFile("station.dat"), bob);
}

TEST_F(StationOptions, RewrittenFileKeepsItsModeButNeverOneItsOwnerCannotRead) {
    namespace fs = std::filesystem;
    struct Case {
        fs::perms mode, kept;
    };
    for (const Case& c :
         {Case{fs::perms(0600), fs::perms(0600)}, Case{fs::perms(0640), fs::perms(0640)},
          Case{fs::perms(0444), fs::perms(0444)},
          // Files that only root reads as they are.
          Case{fs::perms(0), fs::perms(0400)}, Case{fs::perms(0220), fs::perms(0620)}}) {
        // Without the owner's read permission only root can read the file, so other users skip the
        // last two cases.
        if ((c.mode & fs::perms::owner_read) == fs::perms::none && geteuid() != 0) continue;
        // The file is made anew each time, as one left with mode 0444 could not be written again
        // by an ordinary user.
        std::filesystem::remove("STATION.DAT");
        writeFile("STATION.DAT", hiram + bob);
        fs::permissions("STATION.DAT", c.mode);
        keys.type("d").type("w1aw").press(Key::Enter);
        run();
        EXPECT_EQ(readFile("STATION.DAT"), bob);
        // Only the owner's read bit is ever added: 0220 becomes 0620 and 0 becomes 0400, while the
        // readable modes stay the same, 0444 included.
        EXPECT_EQ(fs::status("STATION.DAT").permissions(), c.kept)
            << "from " << static_cast<int>(c.mode);
    }
}

TEST_F(StationOptions, DeleteThatCannotFinishLeavesTheFileAsItWas) {
    keys.type("d").type("w1aw").press(Key::Enter);
    run();
    EXPECT_EQ(shown(7, 11, 42), " STATION.DAT file doesn't exist!");
    EXPECT_FALSE(fileExists("STATION.DAT"));

    writeFile("STATION.DAT", hiram + bob);
    // A folder of that name keeps the new file from being created, so the rewrite fails before the
    // old file is touched.
    std::filesystem::create_directory("STATION.NEW");
    keys.type("d").type("w1aw").press(Key::Enter);
    const std::int64_t start = clock.now();
    // Called directly because run() insists that no STATION.NEW exists, and here the test put one
    // there.
    StationIdOptions(ctx);
    EXPECT_EQ(elapsedSince(start), 3000);
    EXPECT_EQ(shown(7, 11, 52), " STATION.DAT not changed: Is a directory \xba");
    EXPECT_EQ(readFile("STATION.DAT"), hiram + bob);
}

TEST_F(StationOptions, EditChangesTheNameOrTheCallsignOfTheFirstRecord) {
    const std::string again = StationBytes("Again", "W1AW");
    writeFile("STATION.DAT", hiram + bob + again);
    // After the callsign come two prompts, the new name and then the new callsign; Enter alone
    // keeps the old value. Only the first W1AW record changes, and the later one stays.
    keys.type("e").type("w1aw").press(Key::Enter).type("Max").press(Key::Enter).press(Key::Enter);
    run();
    EXPECT_EQ(readFile("STATION.DAT"), StationBytes("Max", "W1AW") + bob + again);

    keys.type("e")
        .type("K1ABC")
        .press(Key::Enter)
        .press(Key::Enter)
        .type("k1xyz")
        .press(Key::Enter);
    run();
    EXPECT_EQ(readFile("STATION.DAT"),
              StationBytes("Max", "W1AW") + StationBytes("Bob", "K1XYZ") + again);

    keys.type("e").type("w1aw").press(Key::Enter).press(Key::Enter);
    EXPECT_THROW(StationIdOptions(ctx), KeyScriptExhausted);
    EXPECT_EQ(shown(8, 11, 31), "      Now : Max  W1AW") << "the record is shown before it changes";
}

TEST_F(StationOptions, EditRefusesWhatWouldLoseOrDoubleARecord) {
    writeFile("STATION.DAT", hiram + bob);
    struct Case {
        const char* typed;
        const char* notice; // empty: no notice
    };
    // No callsign, or no change to either value, ends quietly. An unknown callsign, or a new one
    // that Bob's record already has, gets a notice for three virtual seconds.
    for (const Case& c :
         {Case{"e\r", ""}, Case{"ew1aw\r\r\r", ""}, Case{"en0ne\r", " N0NE not found"},
          Case{"ew1aw\r\rk1abc\r", " K1ABC Exists"}}) {
        keys.type(c.typed);
        const std::int64_t start = clock.now();
        run();
        EXPECT_EQ(readFile("STATION.DAT"), hiram + bob) << c.typed;
        if (*c.notice != '\0') {
            EXPECT_EQ(elapsedSince(start), 3000) << c.typed;
            // The notice starts at column 11, so its last column is 10 plus its length: 25 for the
            // 15 characters of the N0NE notice.
            EXPECT_EQ(shown(7, 11, 10 + static_cast<int>(std::string(c.notice).size())), c.notice);
        }
    }
}

} // namespace vektnc
