// SPDX-License-Identifier: GPL-2.0-or-later
// The one-key TNC commands: the bytes on the wire for both kinds of TNC, and their pop-ups.

#include "platform/terminal/keys.h"
#include "tnc/shortcuts.h"
#include "tnc_fixture.h"

namespace vektnc {

namespace {
// Presses the keys of the one-key commands and compares the bytes sent, their times and the
// pop-ups painted on the way. The TNC type in the configuration selects the command text, and for
// the mailbox also whether a menu appears at all. Table-driven tests reuse one terminal for their
// cases, so they clear the sent bytes before each call. A closed pop-up must give back the
// terminal window and the cursor position, which the shared fixture checks.
class Shortcuts : public TncFixture {
protected:
    void SetUp() override {
        // The base version opens the terminal window and has to run first. `start` is taken last,
        // so it marks the state in which a test begins.
        TncFixture::SetUp();
        ctx.config.OwnCallsign = "N0CALL";
        ctx.config.MailboxCallsign = "N0CALL-1";
        start = clock.now();
    }
    // Sent bytes with their times from `start`.
    std::vector<std::pair<std::uint8_t, std::int64_t>> timedSent() const {
        std::vector<std::pair<std::uint8_t, std::int64_t>> sent;
        for (const SentByte& s : serial.sent()) sent.emplace_back(s.byte, s.ms - start);
        return sent;
    }
    // Zero point for `timedSent`; the tests that schedule keys use it as their base too.
    std::int64_t start = 0;
};
} // namespace

TEST_F(Shortcuts, ChangeStreamSendsCtrlCTheSwitchCharacterTheLetterAndTwoCarriageReturns) {
    keys.at(start + 500).type("c");
    ctx.screen.gotoXY(7, 3);
    ChangeStream(ctx);
    using P = std::pair<std::uint8_t, std::int64_t>;
    // Nothing leaves before the key at 500 ms, then the five bytes go together. 3 is Ctrl-C, 124
    // is the '|' switch character, and the typed c is sent as a capital.
    EXPECT_EQ(timedSent(),
              (std::vector<P>{{3, 500}, {124, 500}, {'C', 500}, {13, 500}, {13, 500}}));
    EXPECT_EQ(clock.now() - start, 2500) << "the notice stays 2 s after the second CR";
    ASSERT_GE(console.history.size(), 2u);
    // The last picture is the notice, so the question is the one before it. The size check above
    // keeps this subtraction from wrapping below zero.
    const std::size_t question = console.history.size() - 2;
    EXPECT_EQ(console.rowOf(question, 7).substr(4, 18), "\xba Stream (A-J) :  ");
    EXPECT_EQ(paintedRow(7).substr(26, 24), "\xba Changed to Stream : C ");
    EXPECT_EQ(paintedAttr(28, 7), 0x1a) << "light green on blue";
    EXPECT_EQ(paintedAttr(49, 7), 0x1e) << "the letter in yellow";
    expectPopupClosed(7, 7);
}

TEST_F(Shortcuts, ChangeStreamTakesOnlyALetterAToJOrEnterOrEsc) {
    struct Case {
        std::string keys;
        char switchChar;
        std::string sent;
    };
    // In the first case k, z, 1 and ! are passed over and j is taken, which tests just past the
    // upper limit J. The second shows that the switch character comes from the configuration.
    const Case cases[] = {
        {"kz1!j", '|', "\x03|J\r\r"},
        {"A", '~', "\x03~A\r\r"},
        {"\x1b", '|', ""},
        {"x\r", '|', ""},
    };
    for (const Case& c : cases) {
        serial.clearSent();
        ctx.config.StreamSwChar = c.switchChar;
        // Alt-F arrives as an extended key and must not be taken for the letter F, which would be
        // a valid stream.
        keys.extended(Scan::AltF).type(c.keys);
        ChangeStream(ctx);
        EXPECT_EQ(serial.sentBytes(), c.sent) << c.keys;
        EXPECT_EQ(keys.remaining(), 0u) << c.keys;
        expectPopupClosed(1, 5);
    }
}

TEST_F(Shortcuts, HeardListsByTncType) {
    // The operation is held as a function pointer, so one loop covers both lists on both kinds of
    // TNC. Both titles are 24 characters long, which lets the frame be checked at the same
    // columns.
    struct Case {
        const char* tncType;
        void (*operation)(Context&);
        const char* title;
        std::string sent;
    };
    const Case cases[] = {
        {"KPC3", ListHeardStations, " Recently Heard Stations", "MH L\r"},
        {"KPC2", ListHeardStations, " Recently Heard Stations", "MH\r"},
        {"KPC3", ListHeardNodes, " Recently Heard Ka-Nodes", "ND L\r"},
        {"KPC2", ListHeardNodes, " Recently Heard Ka-Nodes", "NDH L\r"},
    };
    for (const Case& c : cases) {
        serial.clearSent();
        start = clock.now();
        ctx.config.TncType = c.tncType;
        ctx.screen.clrScr();
        // Leaves the cursor behind a prompt on screen row 5. The operation must move to row 6, or
        // the TNC's answer would be appended to "cmd:".
        ctx.screen.write("cmd:");
        c.operation(ctx);
        EXPECT_EQ(serial.sentBytes(), c.sent) << c.tncType << c.title;
        EXPECT_EQ(serial.sent().front().ms - start, 3000) << "sent after the notice";
        EXPECT_EQ(paintedRow(7).substr(24, 27), std::string("\xba") + c.title + " \xba");
        EXPECT_EQ(paintedAttr(27, 7), 0x1a);
        expectPopupClosed(1, 6);
        EXPECT_EQ(rowText(5, 1, 5), "cmd: ") << "the answer starts on a new line";
    }
}

TEST_F(Shortcuts, MailboxOnTheKpc3ConnectsToTheMailboxCallsignWithoutAPopup) {
    ctx.config.TncType = "KPC3";
    MailboxOptions(ctx);
    EXPECT_EQ(serial.sentBytes(), "C N0CALL-1\r");
    // No picture was painted and no time passed, so the command went out directly.
    EXPECT_TRUE(console.history.empty());
    EXPECT_EQ(clock.now(), start);
}

TEST_F(Shortcuts, MailboxMenuOnTheKpc2) {
    struct Case {
        std::string keys;
        std::string sent;
    };
    // 4 and x are not menu items and are passed over before the 1. Items 2 and 3 ask for a message
    // number, finished with Enter, which is appended to the command.
    const Case cases[] = {
        {"4x1", "PBLIST\r\n\r"},
        {"2"
         "17\r",
         "PBREAD 17\r\n\r"},
        {"3"
         "5\r",
         "PBKILL 5\r\n\r"},
        {"\x1b", ""},
        {"\r", ""},
    };
    ctx.config.TncType = "KPC2";
    for (const Case& c : cases) {
        serial.clearSent();
        keys.at(clock.now() + 100).type(c.keys);
        MailboxOptions(ctx);
        EXPECT_EQ(serial.sentBytes(), c.sent) << c.keys;
        EXPECT_EQ(keys.remaining(), 0u);
        expectPopupClosed(1, 5);
    }
}

TEST_F(Shortcuts, MailboxMenuLayout) {
    ctx.config.TncType = "KPC2";
    // The number is typed 100 ms after the menu digit, so the question for it is on the screen
    // before its first key is due.
    keys.at(start + 100).type("2").at(start + 200).type("36\r");
    MailboxOptions(ctx);
    EXPECT_EQ(paintedRow(7).substr(5, 25), "          Mailbox Options");
    EXPECT_EQ(paintedAttr(16, 7), 0x0e);
    EXPECT_EQ(paintedRow(8).substr(5, 34), std::string(34, ' '));
    EXPECT_EQ(paintedRow(9).substr(5, 18), " [1] List Messages");
    EXPECT_EQ(paintedRow(10).substr(5, 19), " [2] Read a Message");
    EXPECT_EQ(paintedRow(11).substr(5, 19), " [3] Kill a Message");
    // Columns count from 1: the bracket is at column 6, the digit at 8, the closing bracket at 9
    // and the item text from 11.
    EXPECT_EQ(paintedAttr(6, 9), 0x0d);
    EXPECT_EQ(paintedAttr(8, 9), 0x0f) << "the digit in white";
    EXPECT_EQ(paintedAttr(9, 9), 0x0d);
    EXPECT_EQ(paintedAttr(11, 9), 0x09) << "the item in light blue";
    EXPECT_EQ(paintedRow(13).substr(5, 16), " Your Choice : 2");
    EXPECT_EQ(paintedAttr(6, 13), 0x0b);
    EXPECT_EQ(paintedAttr(21, 13), 0x09);
    EXPECT_EQ(paintedRow(14).substr(5, 13), " Message # : ");
    EXPECT_EQ(paintedRow(16).substr(4, 36), "\xd3" + std::string(34, '\xc4') + "\xbd");
}

TEST_F(Shortcuts, GreetStationNamesTheConnectedStation) {
    const std::string hello = "<< VEK Term >>  Hello ";
    const std::string moment = ",  be with you in a moment.";
    // The name is inserted as it stands. An empty one leaves "Hello ," and "<Unknown>" is neither
    // replaced nor left out.
    for (const char* name : {"", "Ron", "<Unknown>"}) {
        serial.clearSent();
        ctx.screen.clrScr();
        ctx.state.connection.stationName = name;
        GreetStation(ctx);
        EXPECT_EQ(serial.sentBytes(), hello + name + moment + "\r\n\r");
        const std::string shown = hello + name + moment;
        EXPECT_EQ(rowText(5, 1, static_cast<int>(shown.size())), shown);
        EXPECT_EQ(attrAt(1, 5), 0x0a);
        // The longest greeting is 22 + 9 + 27 = 58 characters, so it stays on one row and only its
        // line end moves the cursor to row 6.
        EXPECT_EQ(cursorRow(), 6);
    }
}

} // namespace vektnc
