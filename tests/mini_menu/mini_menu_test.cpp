// SPDX-License-Identifier: GPL-2.0-or-later
// The mini menu: its nine items and the monitoring state, the choice keys, and its own
// actions: the framed quote, the quick disconnect, the QSO log entry and the version notice.

#include "file_size_limit.h"
#include "mini_menu/mini_menu.h"
#include "platform/filesystem/files.h"
#include "platform/terminal/keys.h"
#include "qso_log/qso_log.h"
#include "screen/status_area.h"
#include "screen/windows.h"
#include "terminal_fixture.h"
#include "text/text_case.h"

namespace vektnc {

namespace {
// Queues keys, runs MiniMenu() or one of its actions, and checks the bytes sent to the TNC, the
// screen and the log file. The keys have to be queued before the call, because the call runs until
// it has read its answers. ctx, the screen and the sent bytes last through a test, so a step sees
// what earlier ones left unless it clears them. menuShown() notes the length of the console's
// history before the call and reads the first picture added after that, which shows the menu
// before the choice takes effect.
class Menu : public TerminalFixture {
protected:
    void SetUp() override { openTerminalWindow(); }
    // The menu with the picture kept as it waits for the choice, which comes a second later.
    std::vector<std::string> menuShown(std::string_view choice) {
        keys.at(clock.now() + 1000).type(choice);
        const std::size_t before = console.history.size();
        MiniMenu(ctx);
        std::vector<std::string> rows;
        for (int row = 6; row <= 21; ++row) {
            rows.push_back(console.rowOf(before, row).substr(10, 40));
        }
        return rows;
    }
    // The text must not be longer than 40 characters: the subtraction is unsigned and would wrap
    // to a huge count. Item 5's first line is exactly 40 and gets no padding.
    static std::string padded(const std::string& text) {
        return text + std::string(40 - text.size(), ' ');
    }
};

const std::string Rule53(53, '=');
} // namespace

TEST_F(Menu, ShowsTheNineItemsAndTheMonitoringState) {
    const std::vector<std::string> rows = menuShown("6");
    const std::string expected[] = {
        "         Mini Menu Commands",
        "",
        " [1] Enter Quote",
        " [2] Initialization Commands",
        " [3] Quick Disconnect",
        " [4] System Status",
        " [5] Get Attention of Connected Station ",
        "     (Must have VEKTNC)",
        " [6] Toggle VEK Monitoring = OFF",
        " [7] QSO Logger",
        " [8] Version Information",
        " [9] Record Transmissions",
        "",
        " Choice : ",
    };
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        // rows[0] is screen row 6, above the title, so expected[0] is compared with row 7.
        EXPECT_EQ(rows[i + 1], padded(expected[i])) << "row " << i + 7;
    }
    EXPECT_TRUE(ctx.state.vekMonitoring);
    EXPECT_EQ(serial.sentBytes(), "");
    // The picture shows the state before the key acts: the first call showed OFF and switched it
    // on, this one shows ON and switches it off.
    EXPECT_EQ(menuShown("6")[9], padded(" [6] Toggle VEK Monitoring = ON"));
    EXPECT_FALSE(ctx.state.vekMonitoring);
}

TEST_F(Menu, ItemColours) {
    keys.at(1000).press(Key::Esc);
    MiniMenu(ctx);
    const std::vector<Cell>& shown = console.history.back();
    // Columns and rows count from 1, cells from 0: column 20 of row 7 is cell 6 * ScreenColumns +
    // 19.
    const auto attr = [&](int column, int row) {
        return shown[static_cast<std::size_t>((row - 1) * ScreenColumns + column - 1)].attr;
    };
    EXPECT_EQ(attr(20, 7), 14) << "title in yellow";
    EXPECT_EQ(attr(12, 9), 13) << "[ in light magenta";
    EXPECT_EQ(attr(13, 9), 15) << "digit in white";
    EXPECT_EQ(attr(16, 9), 9) << "text in light blue";
    EXPECT_EQ(attr(38, 15), 15) << "= in white";
    EXPECT_EQ(attr(40, 15), 14) << "OFF in yellow";
    EXPECT_EQ(attr(12, 20), 11) << "Choice in light cyan";
}

TEST_F(Menu, OtherKeysAreIgnoredUntilEnterEscOrADigit) {
    for (const char* keysTyped : {"x0\r", "a\x1b"}) {
        keys.type(keysTyped);
        MiniMenu(ctx);
        // Nothing left over means that the menu read past the "x", "0" and "a" and closed only at
        // Enter or Esc. Had it closed earlier, keys would remain.
        EXPECT_EQ(keys.remaining(), 0u);
    }
    EXPECT_EQ(serial.sentBytes(), "");
    EXPECT_FALSE(ctx.state.vekMonitoring);
    EXPECT_EQ(rowText(10, 10, 51), std::string(42, ' ')) << "the menu is closed";
}

TEST_F(Menu, ItemsRunTheirActions) {
    keys.type("9");
    MiniMenu(ctx);
    EXPECT_TRUE(ctx.state.recorders.counterOn) << "Record Transmissions";
    keys.type("5");
    MiniMenu(ctx);
    EXPECT_EQ(serial.sentBytes(), "\xfd\r\n\r") << "Get Attention";
    // Sent bytes add up over calls, so without this the empty check below would see Get
    // Attention's bytes.
    serial.clearSent();
    keys.type("2").press(Key::Esc);
    MiniMenu(ctx);
    EXPECT_EQ(serial.sentBytes(), "") << "Initialization Commands, left with Esc";
    keys.type("4x");
    MiniMenu(ctx);
    EXPECT_EQ(keys.remaining(), 0u) << "System Status, closed by a key";
}

TEST_F(Menu, QuickDisconnectSendsItsFourteenBytes) {
    keys.type("3");
    MiniMenu(ctx);
    // Ctrl-C comes first to bring the TNC to command mode, where D is a command and not text for
    // the other station.
    EXPECT_EQ(serial.sentBytes(), std::string("\x03\r\nD\r\n\rD\r\n\r\r\r\n"));
    EXPECT_EQ(serial.sentBytes().size(), 14u);
}

TEST_F(Menu, QuoteIsFramedByRulesTwoLongerThanItself) {
    struct Case {
        std::string quote, sent;
    };
    // "Ham radio" has 9 characters, so its rules have 11. The rules end in CR alone, the quote in
    // CR LF, and an empty quote sends nothing.
    const Case cases[] = {
        {"a", "===\r a\r\n===\r"},
        {"Ham radio", "===========\r Ham radio\r\n===========\r"},
        {"", ""},
    };
    for (const Case& c : cases) {
        serial.clearSent();
        // Clears what the case before drew, so that the rows read below belong to this quote.
        ctx.screen.clrScr();
        keys.type(c.quote).press(Key::Enter);
        EnterQuote(ctx);
        EXPECT_EQ(serial.sentBytes(), c.sent) << c.quote;
        if (c.quote.empty()) continue;
        const std::string rule(c.quote.size() + 2, '=');
        // Reads one column past the rule, to show that it ends there.
        EXPECT_EQ(rowText(5, 1, static_cast<int>(rule.size()) + 1), rule + " ");
        EXPECT_EQ(rowText(6, 1, static_cast<int>(c.quote.size()) + 2), " " + c.quote + " ");
        EXPECT_EQ(rowText(7, 1, static_cast<int>(rule.size()) + 1), rule + " ");
        EXPECT_EQ(attrAt(1, 6), 10) << "light green";
    }
}

TEST_F(Menu, QsoEntriesAreAppendedAsTenLines) {
    clock.set(1997, 3, 5, 9, 7, 30);
    // Five answers in the order of the log's fields. All but the frequency are logged in upper
    // case.
    keys.type("bob\rw1aw\r14.105 LSB\rw1aw-1\rn0bbs\r");
    QsoLogger(ctx);
    const std::string first =
        Rule53 + "\r\n" + "Date : 03/05/1997\r\n" + "Time : 09:07\r\n" + "\r\n" +
        "Connected Station : BOB\r\n" + "         Callsign : W1AW\r\n" +
        "        Frequency : 14.105 LSB\r\n" + "   Packet Mailbox : W1AW-1\r\n" +
        "         Home BBS : N0BBS\r\n" + Rule53 + "\r\n";
    EXPECT_EQ(readFile("QSOLOG.VEK"), first);
    EXPECT_EQ(serial.sentBytes(), "") << "nothing goes to the TNC";

    clock.set(2001, 11, 23, 17, 45, 0);
    // Empty answers still write their labels, so an entry has ten lines whatever was typed.
    keys.type("\r\r\r\r\r");
    QsoLogger(ctx);
    const std::string empty = Rule53 + "\r\n" + "Date : 11/23/2001\r\n" + "Time : 17:45\r\n" +
                              "\r\n" + "Connected Station : \r\n" + "         Callsign : \r\n" +
                              "        Frequency : \r\n" + "   Packet Mailbox : \r\n" +
                              "         Home BBS : \r\n" + Rule53 + "\r\n";
    EXPECT_EQ(readFile("QSOLOG.VEK"), first + empty);
}

// What the logger writes, the QSO log's reader (the ADIF export's) reads back field for field,
// the longest fields and any CP437 byte but the line ends included.
TEST_F(Menu, TheReaderGivesBackEveryFieldTheLoggerWrote) {
    clock.set(2003, 12, 31, 23, 5, 59);
    std::string everyByte;
    // Starts at 32 to leave out the control characters, CR and LF among them, which would end an
    // answer or a log line.
    for (int byte = 32; byte < 256; ++byte) everyByte.push_back(static_cast<char>(byte));
    const std::string longest(255, 'N');
    // The 224 byte values are split into 100 and 124, because one field holds at most 255 and two
    // are to be tried. The name is in capitals already, so upper-casing leaves it alone.
    keys.type(longest + "\r" + everyByte.substr(0, 100) + "\r" + everyByte.substr(100) + "\r\r\r");
    QsoLogger(ctx);
    std::optional<DosTextReader> file = DosTextReader::open("QSOLOG.VEK");
    ASSERT_TRUE(file);
    QsoLogReader reader(*file);
    const std::optional<QsoLogReader::Item> item = reader.next();
    // Stops the test here if the item is missing or of another type, since std::get would throw.
    ASSERT_TRUE(item && std::holds_alternative<QsoEntry>(*item));
    const QsoEntry& entry = std::get<QsoEntry>(*item);
    EXPECT_EQ(entry.date.year, 2003);
    EXPECT_EQ(entry.date.month, 12);
    EXPECT_EQ(entry.date.day, 31);
    EXPECT_EQ(entry.time.hour, 23);
    EXPECT_EQ(entry.time.minute, 5);
    EXPECT_EQ(entry.name, longest);
    // The logger upper-cases the call, so the expected text goes through UpperCase() as well.
    EXPECT_EQ(entry.callsign, UpperCase(everyByte.substr(0, 100)));
    EXPECT_EQ(entry.frequency, everyByte.substr(100)) << "the frequency as typed";
    EXPECT_EQ(entry.mailbox, "");
    EXPECT_EQ(entry.homeBbs, "");
    EXPECT_FALSE(reader.next());
}

TEST_F(Menu, QsoLogFoundWithoutRegardToCase) {
    writeFile("qsolog.vek", "old\r\n");
    keys.type("\r\r\r\r\r");
    QsoLogger(ctx);
    EXPECT_TRUE(readFile("qsolog.vek").starts_with("old\r\n" + Rule53));
    // If the names differed by case on disk, a second file would show that the logger had not
    // found the old one.
    EXPECT_FALSE(fileExists("QSOLOG.VEK"));
}

// On a full disk an entry reaches the log whole or not at all, and the program ends naming it.
TEST_F(Menu, AQsoEntryThatDoesNotFitLeavesTheLogAsItWasAndEndsNamingIt) {
    keys.type("bob\rw1aw\r145.01\r\r\r");
    QsoLogger(ctx);
    // Taken after one good entry, so that the log has contents which the failed write could
    // damage.
    const std::string before = readFile("QSOLOG.VEK");
    keys.type("ann\rk1abc\r\r\r\r");
    // The block runs in a child process, so the size limit and the exit do not touch this one,
    // while the file on disk is shared. The limit leaves room for 120 more bytes, and an entry's
    // two rules alone take 110 with their line ends: the write can begin but not finish.
    EXPECT_EXIT(
        {
            const FileSizeLimit full(before.size() + 120);
            QsoLogger(ctx);
        },
        testing::ExitedWithCode(EFBIG), "I/O error 27: QSOLOG.VEK: File too large");
    EXPECT_EQ(readFile("QSOLOG.VEK"), before);
}

TEST_F(Menu, VersionNoticeShowsForFourSeconds) {
    const std::int64_t start = clock.now();
    ShowVersion(ctx);
    // Exact because the time comes from the test's clock, which moves by the length of the wait.
    EXPECT_EQ(clock.now() - start, 4000);
    const std::string row = console.rowOf(console.history.size() - 1, 11);
    EXPECT_EQ(row.substr(10, 55), "\xba KORVAN Packet Terminal v7.2a written by KORVAN 1997 \xba");
    // Cell 12 of row 11 is the first letter of the notice, after the frame and a space. 0x1B is
    // light cyan on blue.
    EXPECT_EQ(console.history.back()[10 * ScreenColumns + 12].attr, 0x1B);
    EXPECT_TRUE(ctx.screen.cursorVisible());
}

} // namespace vektnc
