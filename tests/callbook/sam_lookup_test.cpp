// SPDX-License-Identifier: GPL-2.0-or-later
// Ctrl-T with the SAM callbook: the samapi server found by the SAMAPI variable, the callsign
// pop-up, the record's pop-up with its wrap, and the lines for a missing call or an error.

#include "callbook/callbook.h"
#include "fake_samapi.h"
#include "platform/terminal/keys.h"
#include "scoped_environment.h"
#include "terminal_fixture.h"

namespace vektnc {

namespace {

using samapi::Reply;

// Looks up callsigns against FakeSamapi, a socket server on a thread of this process, and checks
// both the requests it kept and the pictures of the screen. A test sets the server's reply first,
// then queues the keys and calls CallbookLookup, which returns once its pop-up or notice has
// closed. A reply stays in force until the next one is set, and requests pile up over the life of
// the fixture, so tests with several lookups count from where they were. Replies are built as raw
// records, with the status in the first byte and the texts in their slots.
struct Fields {
    std::string callsign, operatorClass, lastName, firstName, middleInitial, street, city, state,
        zip, code;
};

// Starts from an all-zero record and puts each text into its own slot, so the order of the calls
// doesn't matter.
Reply found(const Fields& f) {
    Reply reply{};
    reply[0] = samapi::Found;
    samapi::PutText(reply, samapi::CallsignSlot, f.callsign);
    samapi::PutText(reply, samapi::OperatorClassSlot, f.operatorClass);
    samapi::PutText(reply, samapi::LastNameSlot, f.lastName);
    samapi::PutText(reply, samapi::FirstNameSlot, f.firstName);
    samapi::PutText(reply, samapi::MiddleInitialSlot, f.middleInitial);
    samapi::PutText(reply, samapi::StreetSlot, f.street);
    samapi::PutText(reply, samapi::CitySlot, f.city);
    samapi::PutText(reply, samapi::StateSlot, f.state);
    samapi::PutText(reply, samapi::ZipSlot, f.zip);
    samapi::PutText(reply, samapi::ServiceCodeSlot, f.code);
    return reply;
}

const Fields Maxim{"W1AW",        "E",         "MAXIM", "HIRAM", "P",
                   "225 MAIN ST", "NEWINGTON", "CT",    "06111", "HA"};

// A reply with nothing but its status byte set, for the outcomes that carry no record.
Reply withStatus(std::uint8_t status) {
    Reply reply{};
    reply[0] = status;
    return reply;
}

class SamLookupTest : public TerminalFixture {
protected:
    void SetUp() override {
        openTerminalWindow();
        ctx.config.Callbook = "SAM";
        // Must match the number that the server member is built with, or the lookup finds no
        // server.
        environment.set("SAMAPI", "200");
        ctx.screen.textColor(PcColour::LightMagenta);
        // Leaves the cursor at column 8 of row 5, where the tests of the error lines expect the
        // first one to start. The text and its colour also give the tests something to find
        // unchanged afterwards.
        ctx.screen.write("traffic");
    }
    // Types `callsign` at once; the record, if any, stays up until Enter at 1 s.
    void lookUp(const std::string& callsign) {
        const std::int64_t now = clock.now();
        keys.type(callsign)
            .press(Key::Enter)
            .at(now + 1'000)
            .type("x")
            .at(now + 2'000)
            .press(Key::Enter);
        CallbookLookup(ctx);
    }
    // Columns 41-64 of rows 7-10 as the record showed them.
    std::vector<std::string> recordShown() const {
        std::vector<std::string> rows;
        for (int row = 7; row <= 10; ++row)
            rows.push_back(console.rowOf(console.history.size() - 1, row).substr(40, 24));
        return rows;
    }
    std::string requestedCall(std::size_t i = 0) {
        // at() throws when there are too few requests, so a lookup that never reached the server
        // fails the test instead of reading past the end.
        return samapi::RequestCallsign(server.requests().at(i));
    }

    ScopedEnvironment environment;
    // The directory belongs to the base class and so exists before this member is built. The
    // server points XDG_RUNTIME_DIR at it, which is how the lookup comes to the same socket.
    FakeSamapi server{dir.path().string(), 200};
};

TEST_F(SamLookupTest, AFoundRecordIsShownAsTypedUntilEnterAndTheScreenComesBack) {
    server.reply(found(Maxim));
    const std::string before = rowText(5);
    const std::int64_t started = clock.now();
    lookUp("w1aw");
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(requestedCall(), "w1aw") << "passed in lower case as typed";
    EXPECT_EQ(server.requests()[0][0], samapi::LookupCommand);
    EXPECT_EQ(recordShown(),
              (std::vector<std::string>{"W1AW  (HA)   LC : E     ", "HIRAM P MAXIM           ",
                                        "225 MAIN ST             ", "NEWINGTON, CT 06111     "}));
    const std::size_t shown = console.history.size() - 1;
    EXPECT_EQ(console.history[shown][6 * ScreenColumns + 40].attr, 0x1B) << "light cyan on blue";
    // The frame lies one cell outside the text of rows 7 to 10 and columns 41 to 64: its upper
    // left corner is at row 6, column 40, its lower right one at row 11, column 65.
    EXPECT_EQ(console.history[shown][5 * ScreenColumns + 39].ch, 0xD6) << "frame style 2";
    EXPECT_EQ(console.history[shown][10 * ScreenColumns + 64].ch, 0xBD);
    EXPECT_EQ(clock.now() - started, 2'000) << "the x is ignored; Enter closes";
    EXPECT_EQ(rowText(5), before);
    EXPECT_EQ(rowText(7, 40, 65), std::string(26, ' '));
    EXPECT_EQ(ctx.screen.window().top, 5);
    EXPECT_EQ(ctx.screen.window().bottom, 25);
    // Mask 0x70 keeps the three background bits of the attribute; the text colour isn't checked
    // here.
    EXPECT_EQ(ctx.screen.textAttr() & 0x70, 0) << "the background is black again";
}

TEST_F(SamLookupTest, TheCallsignPopupAsksInLightCyanAndEchoesInLightGreen) {
    server.reply(withStatus(samapi::NotFound));
    // The pause after k1 leaves the pop-up waiting with just those two characters typed, which is
    // the state the last picture is checked for.
    keys.type("k1").at(clock.now() + 500).type("x").press(Key::Enter);
    CallbookLookup(ctx);
    const std::size_t asked = console.history.size() - 1;
    EXPECT_EQ(console.rowOf(asked, 7).substr(4, 21), "\xba Callsign : k1     \xba");
    // Offset 6 is the C of "Callsign" and offset 17 the first character typed; the frame's left
    // side is at offset 4.
    EXPECT_EQ(console.history[asked][6 * ScreenColumns + 6].attr, 0x0B);
    EXPECT_EQ(console.history[asked][6 * ScreenColumns + 17].attr, 0x0A);
}

TEST_F(SamLookupTest, NoMiddleInitialLeavesOneSpaceAndLongFieldsWrapAndScroll) {
    // One row for the callsign and two each for the name (32 characters), the street (34) and the
    // city line (26) make seven. The window holds four, so the first three scroll off.
    server.reply(
        found({"KA1ABC", "X", "HAMILTONSMITHERSONJR", "BARTHOLOMEW", " ",
               "1234 NORTH RIVERSIDE DRIVE APT 16B", "WEST SPRINGFIELD", "MA", "01089", "HV"}));
    lookUp("ka1abcdef");
    EXPECT_EQ(requestedCall(), "ka1abc") << "the first six characters";
    // Names of 11 + 1 + 20, the street and the city line each wrap to a second row: the
    // window scrolls the callsign line and the name out of sight.
    EXPECT_EQ(recordShown(),
              (std::vector<std::string>{"1234 NORTH RIVERSIDE DRI", "VE APT 16B              ",
                                        "WEST SPRINGFIELD, MA 010", "89                      "}));
    // With short fields nothing wraps, so the name stays on the second row, where the single space
    // between the names can be seen.
    server.reply(found({"N1XYZ", "G", "DOE", "JANE", " ", "1 ELM", "TOWN", "VT", "05001", "HA"}));
    lookUp("n1xyz");
    EXPECT_EQ(recordShown()[1], "JANE DOE                ");
}

TEST_F(SamLookupTest, NotFoundAndErrorStatusesWriteALightRedLineAtTheCursor) {
    struct Case {
        Reply reply;
        FakeSamapi::Lookups lookups;
        std::string line;
    };
    // In the last case the server takes the request and closes the connection without sending the
    // record, so Maxim must not appear.
    const Case cases[] = {
        {withStatus(samapi::NotFound), FakeSamapi::Lookups::Answer, "*** Call not found"},
        {withStatus(2), FakeSamapi::Lookups::Answer, "*** SAMAPI error 2"},
        {withStatus(255), FakeSamapi::Lookups::Answer, "*** SAMAPI error 255"},
        {found(Maxim), FakeSamapi::Lookups::HangUp, "*** SAMAPI gave no answer"},
    };
    int row = 5;
    for (const Case& c : cases) {
        server.reply(c.reply, c.lookups);
        keys.type("nocall").press(Key::Enter);
        CallbookLookup(ctx);
        // The first line follows "traffic" at column 8. Each line is ended, so the later ones
        // start at column 1 of the next row.
        const int column = row == 5 ? 8 : 1;
        EXPECT_EQ(rowText(row, column, column + static_cast<int>(c.line.size()) - 1), c.line);
        EXPECT_EQ(attrAt(column, row), 0x0C);
        EXPECT_EQ(cursorColumn(), 1) << "the line is ended";
        EXPECT_EQ(cursorRow(), row + 1);
        // The third case writes its own line on row 7, but that is 20 characters long and ends
        // well before column 40.
        EXPECT_EQ(rowText(7, 40, 65), std::string(26, ' ')) << "no record pop-up";
        ++row;
    }
}

TEST_F(SamLookupTest, AnEmptyCallsignIsLookedUpLikeAnyOther) {
    server.reply(withStatus(samapi::NotFound));
    keys.press(Key::Enter);
    CallbookLookup(ctx);
    // Unlike the Buckmaster lookup, which runs nothing for an empty callsign, this one still sends
    // a request.
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(requestedCall(), "");
}

TEST_F(SamLookupTest, TheSamapiVariableNamesTheServer) {
    server.reply(withStatus(samapi::NotFound));
    struct Case {
        const char* value; // null: unset
        bool reachesTheServerAt200;
    };
    // A leading $ marks hexadecimal in either case: C8h is 12 * 16 + 8 = 200. 456 - 256 is 200 as
    // well, while the low 8 bits of -200 would give 56.
    for (const Case& c :
         {Case{"200", true}, Case{"$C8", true}, Case{"$c8", true},
          Case{"456", true}, // 456 = 1C8h: the low 8 bits
          Case{"word", false}, Case{"0", false}, Case{"-200", false}, Case{nullptr, false}}) {
        environment.set("SAMAPI", c.value);
        const std::size_t before = server.requests().size();
        const std::int64_t started = clock.now();
        // Keys are queued only where the callsign is asked for; otherwise they would be left over
        // for the next case.
        if (c.reachesTheServerAt200) keys.type("w1aw").press(Key::Enter);
        CallbookLookup(ctx);
        EXPECT_EQ(server.requests().size() - before, c.reachesTheServerAt200 ? 1u : 0u)
            << (c.value ? c.value : "unset");
        // The line for a call not found is written without a wait, so the clock stands still; the
        // notice takes its five seconds.
        EXPECT_EQ(clock.now() - started, c.reachesTheServerAt200 ? 0 : 5'000)
            << "the not-installed notice";
    }
}

TEST_F(SamLookupTest, WithoutAServerTheNoticeStaysFiveSecondsAndNothingIsAsked) {
    environment.set("SAMAPI", nullptr); // 153: no server there
    const std::string before = rowText(6);
    const std::int64_t started = clock.now();
    CallbookLookup(ctx);
    // Stops the test here if no picture was recorded, since size() - 1 would wrap round and index
    // far outside the history.
    ASSERT_FALSE(console.history.empty());
    const std::size_t shown = console.history.size() - 1;
    EXPECT_EQ(console.rowOf(shown, 7).substr(5, 25), " *** SAMAPI not installed");
    EXPECT_EQ(console.rowOf(shown, 8).substr(5, 68),
              " *** You must load SAMAPI into memory in order to use this function.");
    EXPECT_EQ(console.history[shown][6 * ScreenColumns + 5].attr, 0x1B);
    // The upper left corner at row 6, column 5 and the lower right one at row 9, column 75 show
    // that the frame encloses just the two lines of text.
    EXPECT_EQ(console.rowOf(shown, 6).substr(4, 2), "\xd6\xc4");
    EXPECT_EQ(console.rowOf(shown, 9).substr(73, 2), "\xc4\xbd");
    EXPECT_EQ(clock.now() - started, 5'000);
    EXPECT_EQ(rowText(6), before) << "closed again";
    EXPECT_TRUE(server.requests().empty());
}

} // namespace

} // namespace vektnc
