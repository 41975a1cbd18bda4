// SPDX-License-Identifier: GPL-2.0-or-later
// Naming the connected station from STATION.DAT.

#include "screen/status_area.h"
#include "screen/windows.h"
#include "station_bytes.h"
#include "stations/station_database.h"
#include "terminal_fixture.h"

#include <filesystem>
#include <functional>
#include <sys/stat.h>

namespace vektnc {

namespace {
// Drives LookupStation over a drawn status area. Tests set the connected callsign, then check the
// stored name and callsign, the field on screen and the cursor.
class Lookup : public TerminalFixture {
protected:
    // The cursor is placed last, after the terminal window is in force. Row 6 here is the row 10
    // the tests expect after a lookup, so one that leaves the cursor or the window changed is
    // caught.
    void SetUp() override {
        DrawStatusArea(ctx.screen);
        RestoreTerminalWindow(ctx.screen);
        ctx.screen.gotoXY(4, 6);
    }
    void connectedTo(const std::string& shortForm, const std::string& longForm) {
        ctx.state.connection.connectedCallShort = shortForm;
        ctx.state.connection.connectedCallLong = longForm;
    }
    // The station's field is 25 columns, 56 to 80 of row 3. It holds the name, two blanks, the
    // callsign and two blanks.
    std::string stationField() const { return rowText(3, 56, 80); }
};
} // namespace

TEST_F(Lookup, MatchesTheShortOrTheLongFormOfTheConnectedCallsign) {
    writeFile("STATION.DAT",
              StationBytes("Hiram", "W1AW", 'x') + StationBytes("Eight", "KA1ABCDE") +
                  StationBytes("Nine", "KB1XYZ-10") + StationBytes("Second", "W1AW"));
    struct Case {
        const char* shortForm;
        const char* longForm;
        const char* name;
        const char* callsign;
    };
    // On a match the record's callsign is stored, so KA1ABCD becomes KA1ABCDE through the long
    // form. Without one the short form stands, cut to nine characters, as in N0CALL-TH.
    for (const Case& c : {
             Case{"W1AW", "W1AW\r", "Hiram", "W1AW"},             // the first of two records
             Case{"KA1ABCD", "KA1ABCDE", "Eight", "KA1ABCDE"},    // the window ends on the callsign
             Case{"KB1XYZ-", "KB1XYZ-1", "<Unknown>", "KB1XYZ-"}, // nine characters never match
             Case{"W1AW VI", "W1AW VIA", "<Unknown>", "W1AW VI"}, // a digipeater path follows
             Case{"N0CALL-THAT-IS-LONG", "N0CALL-THAT-IS-LONGX", "<Unknown>", "N0CALL-TH"},
         }) {
        connectedTo(c.shortForm, c.longForm);
        LookupStation(ctx);
        EXPECT_EQ(ctx.state.connection.stationName, c.name) << c.shortForm;
        EXPECT_EQ(ctx.state.connection.stationCallsign, c.callsign) << c.shortForm;
        const std::string shown = std::string(c.name) + "  " + c.callsign + "  ";
        // The rest of the field must be blank, or an earlier, longer station would show through:
        // <Unknown> with KB1XYZ- takes 20 columns and leaves 5. The text must not exceed 25, since
        // the subtraction is unsigned.
        EXPECT_EQ(stationField(), shown + std::string(25 - shown.size(), ' ')) << c.shortForm;
        EXPECT_EQ(attrAt(56, 3), 15);
        // Name and callsign differ in colour. With Hiram the callsign starts at column 56 + 5 + 2
        // = 63.
        EXPECT_EQ(attrAt(56 + static_cast<int>(std::string(c.name).size()) + 2, 3), 14);
        EXPECT_EQ(cursorColumn(), 4);
        EXPECT_EQ(cursorRow(), 10);
    }
}

// A file that is there but holds no whole record counts as a failed match, unlike a missing file:
// the name becomes <Unknown>, even when the cut record is for the connected callsign.
TEST_F(Lookup, AnEmptyFileOrAPartialRecordNamesNoOne) {
    connectedTo("W1AW", "W1AW\r");
    for (const std::string& contents :
         {std::string(), StationBytes("Hiram", "W1AW").substr(0, 20)}) {
        writeFile("STATION.DAT", contents);
        LookupStation(ctx);
        EXPECT_EQ(ctx.state.connection.stationName, "<Unknown>") << contents.size() << " bytes";
        EXPECT_EQ(stationField().substr(0, 17), "<Unknown>  W1AW  ");
    }
}

// A missing file asks for stations to be added; something else in the file's place is named.
TEST_F(Lookup, WithoutTheFileANoticeSaysWhyAndTheShownStationStays) {
    struct Case {
        const char* what;
        std::function<void()> make;
        const char* notice;
    };
    const Case cases[] = {
        {"no file", [] {}, " Please make use of ADD STATIONS in the Mini Menu."},
        {"a folder", [] { std::filesystem::create_directory("STATION.DAT"); },
         " STATION.DAT is a folder, not a file of stations."},
        {"a FIFO", [] { ASSERT_EQ(mkfifo("STATION.DAT", 0644), 0); },
         " STATION.DAT is a FIFO or a device, not a file."},
        {"a device", [] { std::filesystem::create_symlink("/dev/null", "STATION.DAT"); },
         " STATION.DAT is a FIFO or a device, not a file."},
    };
    // An earlier station is put in both the state and the status field. The connected callsign
    // then becomes K1ABC, so a lookup that changed either before finding the file unusable would
    // show.
    ctx.state.connection.stationName = "Hiram";
    ctx.state.connection.stationCallsign = "W1AW";
    WriteStatusField(ctx.screen, 56, 3, [&] { ctx.screen.write("Hiram  W1AW"); });
    const std::string rowBefore = rowText(6);
    connectedTo("K1ABC", "K1ABC\r");
    for (const Case& c : cases) {
        // Clears what the case before left, be it a folder, FIFO or link. For the link only the
        // link goes, not the device it points to.
        std::filesystem::remove_all("STATION.DAT");
        c.make();
        console.history.clear();
        const std::int64_t start = clock.now();
        LookupStation(ctx);
        EXPECT_EQ(clock.now() - start, 6000) << c.what;
        // Must stop the test here, because size() - 1 below would wrap round on an empty history.
        ASSERT_FALSE(console.history.empty()) << c.what;
        // The 51 columns inside the pop-up's frame.
        const std::string notice(c.notice);
        // The history's last picture still has the notice on row 6, while rowText below reads the
        // screen after it has closed. Index 5 is column 6.
        EXPECT_EQ(console.rowOf(console.history.size() - 1, 6).substr(5, 51),
                  notice + std::string(51 - notice.size(), ' '))
            << c.what;
        EXPECT_EQ(ctx.state.connection.stationName, "Hiram") << c.what;
        EXPECT_EQ(ctx.state.connection.stationCallsign, "W1AW") << c.what;
        EXPECT_EQ(stationField().substr(0, 11), "Hiram  W1AW") << c.what;
        EXPECT_EQ(rowText(6), rowBefore) << c.what << ": the notice is gone";
        EXPECT_EQ(cursorColumn(), 4) << c.what;
        EXPECT_EQ(cursorRow(), 10) << c.what;
    }
}

} // namespace vektnc
