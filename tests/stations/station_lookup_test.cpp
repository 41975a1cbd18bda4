// Naming the connected station from STATION.DAT.

#include "screen/status_area.h"
#include "screen/windows.h"
#include "station_bytes.h"
#include "stations/station_database.h"
#include "terminal_fixture.h"

namespace vektnc {

namespace {
// Sets the two forms of the connected callsign in the state, runs LookupStation and checks both
// the stored result and the station field of the status area. The cursor is parked inside the
// terminal window first, because writing the field must put it back there.
class Lookup : public TerminalFixture {
protected:
    void SetUp() override {
        DrawStatusArea(ctx.screen);
        RestoreTerminalWindow(ctx.screen);
        ctx.screen.gotoXY(4, 6);
    }
    void connectedTo(const std::string& shortForm, const std::string& longForm) {
        ctx.state.connection.connectedCallShort = shortForm;
        ctx.state.connection.connectedCallLong = longForm;
    }
    std::string stationField() const { return rowText(3, 56, 80); }
};
} // namespace

// A stored callsign must equal one of the two forms in full. KA1ABCDE differs from the short form
// KA1ABCD but equals the long one, so it is found. KB1XYZ-10 has nine characters while the long
// form given here has eight, so neither form can equal it.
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
        // An unknown station keeps the short form as its callsign, cut to nine characters:
        // N0CALL-THAT-IS-LONG becomes N0CALL-TH.
        EXPECT_EQ(ctx.state.connection.stationCallsign, c.callsign) << c.shortForm;
        // The field covers columns 56 to 80, 25 in all. "Hiram  W1AW  " takes 13 and the other 12
        // must be blank, so that a longer station shown before leaves nothing behind.
        const std::string shown = std::string(c.name) + "  " + c.callsign + "  ";
        EXPECT_EQ(stationField(), shown + std::string(25 - shown.size(), ' ')) << c.shortForm;
        EXPECT_EQ(attrAt(56, 3), 15);
        // The callsign has its own colour and starts two columns after the name: for Hiram at 56 +
        // 5 + 2 = 63.
        EXPECT_EQ(attrAt(56 + static_cast<int>(std::string(c.name).size()) + 2, 3), 14);
        EXPECT_EQ(cursorColumn(), 4);
        EXPECT_EQ(cursorRow(), 10);
    }
}

TEST_F(Lookup, AnEmptyFileOrAPartialRecordNamesNoOne) {
    connectedTo("W1AW", "W1AW\r");
    // The second contents are one byte short of a 21-byte record. Only padding is missing and both
    // name and callsign are complete, but the record must still not be used.
    for (const std::string& contents :
         {std::string(), StationBytes("Hiram", "W1AW").substr(0, 20)}) {
        writeFile("STATION.DAT", contents);
        LookupStation(ctx);
        EXPECT_EQ(ctx.state.connection.stationName, "<Unknown>") << contents.size() << " bytes";
        EXPECT_EQ(stationField().substr(0, 17), "<Unknown>  W1AW  ");
    }
}

TEST_F(Lookup, WithoutTheFileANoticeAsksForStationsAndTheShownStationStays) {
    ctx.state.connection.stationName = "Hiram";
    ctx.state.connection.stationCallsign = "W1AW";
    // The field is drawn by hand, matching the state set above, so that the test can tell whether
    // the lookup touches it.
    WriteStatusField(ctx.screen, 56, 3, [&] { ctx.screen.write("Hiram  W1AW"); });
    const std::string rowBefore = rowText(6);
    // The connected callsign changes while the station's name and callsign in the state stay as
    // they were; without a file the lookup must not replace them, not even by <Unknown>.
    connectedTo("K1ABC", "K1ABC\r");
    const std::int64_t start = clock.now();
    LookupStation(ctx);
    // The notice stands for 6 s and is then removed, so its text has to be read from the history
    // and the live row must equal rowBefore.
    EXPECT_EQ(clock.now() - start, 6000);
    ASSERT_FALSE(console.history.empty());
    EXPECT_EQ(console.rowOf(console.history.size() - 1, 6).substr(5, 51),
              " Please make use of ADD STATIONS in the Mini Menu. ");
    EXPECT_EQ(ctx.state.connection.stationName, "Hiram");
    EXPECT_EQ(ctx.state.connection.stationCallsign, "W1AW");
    EXPECT_EQ(stationField().substr(0, 11), "Hiram  W1AW");
    EXPECT_EQ(rowText(6), rowBefore) << "the notice is gone";
    EXPECT_EQ(cursorColumn(), 4);
    EXPECT_EQ(cursorRow(), 10);
}

} // namespace vektnc
