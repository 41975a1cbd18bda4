// SPDX-License-Identifier: GPL-2.0-or-later
// The history's view over the terminal window: its keys, its search, its notice row, and the
// live window, which goes on underneath and comes back as it stands.

#include "app/main_loop.h"
#include "files/recorders.h"
#include "history/history_view.h"
#include "history/scrollback_limit.h"
#include "platform/terminal/keys.h"
#include "screen/display_mode.h"
#include "terminal_fixture.h"

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace vektnc {

namespace {
constexpr std::string_view Keys = "/=Find  n/N=Next  Esc=Live ";

class History : public TerminalFixture {
protected:
    void SetUp() override { openTerminalWindow(); }

    // "line 01" ... as received text, odd lines light cyan, even ones light magenta.
    void writeLines(int first, int last) {
        for (int n = first; n <= last; ++n) {
            ctx.screen.setTextAttr(n % 2 == 1 ? 0x0b : 0x0d);
            ctx.screen.write((n < 10 ? "line 0" : "line ") + std::to_string(n) + "\r\n");
        }
    }
    // A row of the picture the console is given, without trailing blanks.
    std::string shown(int row) const {
        const ScreenPicture picture = ctx.screen.picture();
        std::string text;
        for (int column = 0; column < ScreenColumns; ++column)
            text.push_back(static_cast<char>(picture.cells[(row - 1) * ScreenColumns + column].ch));
        return text.substr(0, text.find_last_not_of(' ') + 1);
    }
    std::uint8_t shownAttr(int column, int row) const {
        return ctx.screen.picture().cells[(row - 1) * ScreenColumns + column - 1].attr;
    }
    std::vector<Cell> cells() const {
        return {ctx.screen.cells(), ctx.screen.cells() + ScreenColumns * ctx.screen.rowsShown()};
    }
    // The picture is the live screen's cells.
    bool showsLive() const {
        const ScreenPicture picture = ctx.screen.picture();
        return ctx.screen.overlay() == nullptr &&
               std::vector<Cell>(picture.cells, picture.cells + ScreenColumns * picture.rows) ==
                   cells();
    }
    void type(HistoryView& view, std::string_view text) {
        for (char c : text) EXPECT_TRUE(view.takeKey(static_cast<std::uint8_t>(c))) << c;
    }
    // The main loop over the scripted keys, then Alt-X and Y.
    void run() {
        keys.extended(Scan::AltX).type("Y");
        RunTerminal(ctx);
    }
};
} // namespace

TEST_F(History, KeysMoveTheViewAndTheLiveWindowComesBackAsItWas) {
    writeLines(1, 60); // lines 1-40 scrolled out; the window shows 41-60 and the cursor's row
    const std::vector<Cell> live = cells();
    HistoryView view(ctx.screen);
    struct Step {
        std::uint8_t scan;
        const char* top;    // screen row 5
        const char* bottom; // screen row 24, the view's last
        const char* notice; // row 25
    };
    const Step steps[] = {
        {Scan::PgUp, "line 21", "line 40", " History: lines 21-40 of 61"},
        {Scan::PgUp, "line 01", "line 20", " History: lines 1-20 of 61"},
        {Scan::PgUp, "line 01", "line 20", " History: lines 1-20 of 61"},
        {Scan::Down, "line 02", "line 21", " History: lines 2-21 of 61"},
        {Scan::PgDn, "line 22", "line 41", " History: lines 22-41 of 61"},
        {Scan::PgDn, "line 42", "", " History: lines 42-61 of 61"},
        {Scan::Up, "line 41", "line 60", " History: lines 41-60 of 61"},
        {Scan::Home, "line 01", "line 20", " History: lines 1-20 of 61"},
    };
    for (const Step& step : steps) {
        ASSERT_TRUE(view.takeExtendedKey(step.scan)) << int(step.scan);
        EXPECT_EQ(shown(5), step.top) << int(step.scan);
        EXPECT_EQ(shown(24), step.bottom) << int(step.scan);
        EXPECT_TRUE(shown(25).starts_with(step.notice)) << shown(25);
        EXPECT_TRUE(shown(25).ends_with(Keys.substr(0, Keys.size() - 1))) << shown(25);
        EXPECT_EQ(cells(), live) << "the cells stay the live screen";
    }
    EXPECT_EQ(shownAttr(1, 5), 0x0b) << "line 1 in its colour";
    EXPECT_EQ(shownAttr(1, 6), 0x0d);
    EXPECT_EQ(shownAttr(1, 25), 0x1b);
    EXPECT_FALSE(ctx.screen.picture().cursorVisible);

    EXPECT_TRUE(view.takeExtendedKey(Scan::End));
    EXPECT_FALSE(view.isOpen());
    EXPECT_TRUE(showsLive());
    EXPECT_EQ(cells(), live);

    EXPECT_TRUE(view.takeExtendedKey(Scan::PgUp));
    EXPECT_TRUE(view.takeKey(Key::Esc));
    EXPECT_TRUE(showsLive());
    EXPECT_EQ(ctx.screen.takeBells(), 0u);
}

// A text in two colours, and one that the window wrapped between its rows; found without
// regard to case, shown in reverse, the next older and newer ones, a bell at either end.
TEST_F(History, SearchFindsTextAcrossColoursAndWrappedRows) {
    writeLines(1, 10);
    ctx.screen.setTextAttr(0x0e);
    ctx.screen.write("N0KN");
    ctx.screen.setTextAttr(0x0b);
    ctx.screen.write(">APRS,WIDE2-1: hello\r\n"); // the older match, row 11 of all
    writeLines(12, 20);
    ctx.screen.setTextAttr(0x0a);
    ctx.screen.write(std::string(78, '.') + "N0KN>APRS wrapped\r\n"); // rows 21 and 22
    writeLines(23, 60);
    HistoryView view(ctx.screen);

    ASSERT_TRUE(view.takeExtendedKey(Scan::F3));
    EXPECT_EQ(shown(25), " Find:");
    type(view, "n0kn>apx");
    ASSERT_TRUE(view.takeKey(Key::Backspace));
    EXPECT_EQ(shown(25), " Find: n0kn>ap");
    EXPECT_TRUE(ctx.screen.picture().cursorVisible);
    EXPECT_EQ(ctx.screen.picture().cursorColumn, 15);
    EXPECT_EQ(ctx.screen.picture().cursorRow, 25);
    ASSERT_TRUE(view.takeKey(Key::Enter));

    // The wrapped match in the middle of the view: its first row at screen row 15.
    EXPECT_EQ(shown(15), std::string(78, '.') + "N0");
    EXPECT_EQ(shown(16), "KN>APRS wrapped");
    EXPECT_EQ(shownAttr(78, 15), 0x0a);
    EXPECT_EQ(shownAttr(79, 15), 0x20) << "reversed";
    EXPECT_EQ(shownAttr(80, 15), 0x20);
    EXPECT_EQ(shownAttr(5, 16), 0x20);
    EXPECT_EQ(shownAttr(6, 16), 0x0a);

    ASSERT_TRUE(view.takeKey('n'));
    const int olderRow = 5; // row 11 of all, already in sight: the view stays
    EXPECT_EQ(shown(olderRow), "N0KN>APRS,WIDE2-1: hello");
    EXPECT_EQ(shownAttr(1, olderRow), 0x60) << "yellow reversed";
    EXPECT_EQ(shownAttr(5, olderRow), 0x30) << "light cyan reversed";
    EXPECT_EQ(shownAttr(8, olderRow), 0x0b);
    EXPECT_EQ(ctx.screen.takeBells(), 0u);

    ASSERT_TRUE(view.takeKey('n'));
    EXPECT_EQ(ctx.screen.takeBells(), 1u) << "no older one";
    EXPECT_EQ(shownAttr(1, olderRow), 0x60) << "the match stays";

    ASSERT_TRUE(view.takeKey('N'));
    EXPECT_EQ(shownAttr(79, 15), 0x20) << "the newer one again";
    EXPECT_EQ(shownAttr(1, olderRow), 0x0e);
    ASSERT_TRUE(view.takeKey('N'));
    EXPECT_EQ(ctx.screen.takeBells(), 1u) << "no newer one";

    type(view, "/zzz");
    ASSERT_TRUE(view.takeKey(Key::Enter));
    EXPECT_EQ(ctx.screen.takeBells(), 1u);
    EXPECT_EQ(shown(25), " Not found: zzz");

    type(view, "/ab");
    ASSERT_TRUE(view.takeKey(Key::Esc));
    EXPECT_TRUE(view.isOpen()) << "Esc leaves the prompt, not the view";
    EXPECT_TRUE(shown(25).starts_with(" History: lines "));
}

// Received data is processed as usual while the view is open; the view stays where it was
// put and counts the lines that came in; Esc shows the live window with them.
TEST_F(History, TrafficGoesOnWhileTheViewIsOpen) {
    writeLines(1, 40); // lines 1-20 scrolled out
    ToggleLog(ctx);
    serial.receiveAt(500, "new 1\r\nnew 2\r\nnew 3\r\n");
    keys.extended(Scan::PgUp);
    keys.at(2000).then([&] {
        EXPECT_EQ(shown(5), "line 01") << "the view stays where it was put";
        EXPECT_EQ(shown(24), "line 20");
        EXPECT_NE(shown(25).find("   3 new lines below"), std::string::npos) << shown(25);
        EXPECT_EQ(shownAttr(30, 25), 0x1e) << "the count in yellow";
        EXPECT_EQ(rowText(24, 1, 5), "new 3") << "the live window took them";
    });
    keys.at(2100).press(Key::Esc);
    keys.at(2200).then([&] { EXPECT_TRUE(showsLive()); });
    run();
    ctx.flushRecorders();
    EXPECT_NE(readFile(LogFileName(3, 7)).find("new 1\r\nnew 2\r\nnew 3\r"), std::string::npos)
        << "each line was logged";
    EXPECT_EQ(ctx.screen.history.size(), 23u);
}

// Lines that come in are counted whether they scroll a line out or not (a cleared window has
// room for them).
TEST_F(History, LinesThatComeInAreCountedWhetherTheyScrollOrNot) {
    writeLines(1, 40);
    ctx.screen.keepTerminalRows();
    ctx.screen.clrScr();
    HistoryView view(ctx.screen);
    ASSERT_TRUE(view.takeExtendedKey(Scan::PgUp));
    writeLines(41, 42);
    EXPECT_NE(shown(25).find("   2 new lines below"), std::string::npos) << shown(25);
    writeLines(43, 80);
    EXPECT_NE(shown(25).find("   40 new lines below"), std::string::npos) << shown(25);
}

// With the history full, each line that comes in drops the oldest: the view keeps showing its
// lines while they are there, then the oldest there is.
TEST_F(History, AFullHistoryKeepsTheViewOnItsLinesUntilTheyGo) {
    ctx.screen.history.setLimit(30);
    writeLines(1, 60); // the history holds lines 11-40
    HistoryView view(ctx.screen);
    ASSERT_TRUE(view.takeExtendedKey(Scan::PgUp));
    EXPECT_EQ(shown(5), "line 21");
    writeLines(61, 65);
    EXPECT_EQ(shown(5), "line 21");
    EXPECT_TRUE(shown(25).starts_with(" History: lines 6-25 of 51")) << shown(25);
    writeLines(66, 75);
    EXPECT_EQ(shown(5), "line 26") << "line 21 is gone";
}

// A pop-up that arrives (a station found) opens over the live window, not over the view.
TEST_F(History, APopupThatArrivesGivesTheLiveWindowBack) {
    writeLines(1, 40);
    ctx.state.vekMonitoring = true;
    serial.receiveAt(500, "\xf0");
    keys.extended(Scan::PgUp);
    keys.at(9000).then([&] { EXPECT_TRUE(showsLive()) << "the view stays closed"; });
    run();
    bool seen = false;
    for (std::size_t i = 0; i < console.history.size(); ++i) {
        if (console.rowOf(i, 7).find("Station Found Using") == std::string::npos) continue;
        seen = true;
        EXPECT_EQ(console.rowOf(i, 5).substr(0, 7), "line 21") << "the live window's first row";
    }
    EXPECT_TRUE(seen);
}

// Alt-C and Ctrl-R clear the window, not the history: what the window showed goes there and
// is a page up; Alt-Z shows the live window before it switches.
TEST_F(History, CommandKeysGoBackToTheLiveWindowFirst) {
    writeLines(1, 40);
    keys.extended(Scan::PgUp).extended(Scan::AltC);
    keys.at(1000).then([&] {
        EXPECT_TRUE(showsLive());
        EXPECT_EQ(rowText(5), std::string(80, ' '));
        EXPECT_EQ(ctx.screen.history.size(), 40u);
    });
    keys.at(1100).extended(Scan::PgUp);
    keys.at(1200).then([&] {
        EXPECT_EQ(shown(5), "line 21") << "the cleared page";
        EXPECT_EQ(shown(24), "line 40");
    });
    keys.at(1300).press(Key::Ctrl('R'));
    keys.at(1400).then([&] {
        EXPECT_TRUE(showsLive());
        EXPECT_EQ(ctx.screen.history.size(), 40u) << "a blank window adds nothing";
    });
    keys.at(1500).extended(Scan::PgUp).extended(Scan::AltZ);
    keys.at(1600).then([&] {
        EXPECT_EQ(ctx.screen.rowsShown(), 50);
        EXPECT_TRUE(showsLive());
    });
    run();
}

// Any other character leaves the view and is typed as usual; what the search prompt takes
// is not sent.
TEST_F(History, ATypedCharacterGoesBackAndIsTyped) {
    writeLines(1, 40);
    keys.extended(Scan::PgUp).type("/ab").press(Key::Esc).type("x");
    keys.at(1000).then([&] {
        EXPECT_TRUE(showsLive());
        EXPECT_EQ(rowText(25, 1, 2), "x ");
    });
    run();
    EXPECT_EQ(serial.sentBytes(), "x");
}

TEST_F(History, FiftyLineModeShowsFortyFiveRowsAndTheNoticeOnRowFifty) {
    ToggleDisplayMode(ctx.screen, ctx.state.displayMode);
    writeLines(1, 100); // a window of 46 rows: lines 1-55 scrolled out
    HistoryView view(ctx.screen);
    ASSERT_TRUE(view.takeExtendedKey(Scan::PgUp));
    EXPECT_EQ(shown(5), "line 11");
    EXPECT_EQ(shown(49), "line 55");
    EXPECT_TRUE(shown(50).starts_with(" History: lines 11-55 of 101")) << shown(50);
    ASSERT_TRUE(view.takeExtendedKey(Scan::PgDn));
    EXPECT_EQ(shown(5), "line 56");
    EXPECT_EQ(shown(48), "line 99");
}

// While the terminal is too small for the picture, the view stays open and traffic goes on; a
// key typed blind is dropped with the bell. Once the picture fits again, the view is where it
// was, with the count of what came in, and takes its keys.
TEST_F(History, ATerminalTooSmallMeanwhileLeavesTheViewWhereItWas) {
    writeLines(1, 40);
    serial.receiveAt(2500, "new\r\n");
    keys.extended(Scan::PgUp);
    keys.at(1000).then([&] { console.tooSmallUntil(clock, 4000); });
    keys.at(2000).extended(Scan::Down);
    keys.at(4500).then([&] {
        EXPECT_EQ(shown(5), "line 01");
        EXPECT_NE(shown(25).find("   1 new line below"), std::string::npos) << shown(25);
    });
    keys.at(4600).extended(Scan::Down);
    keys.at(4700).then([&] { EXPECT_EQ(shown(5), "line 02"); });
    run();
    EXPECT_EQ(console.bells, 1u) << "the key typed blind";
}

TEST(ScrollbackLimit, AWholeNumberOfRowsInItsRangeOrUnsetAnythingElseIsRefused) {
    struct Case {
        const char* value;
        std::optional<std::size_t> limit;
    };
    const Case cases[] = {
        {nullptr, 10000},
        {"", 10000},
        {"0", 0},
        {"250", 250},
        {"0250", 250},
        {"100000", 100000},
        {"100001", std::nullopt},
        {"18446744073709551615", std::nullopt}, // the largest size_t
        {"18446744073709551616", std::nullopt},
        {"12abc", std::nullopt},
        {"-5", std::nullopt},
        {"+5", std::nullopt},
        {" 5", std::nullopt},
        {"5 ", std::nullopt},
        {"abc", std::nullopt},
        {"0x10", std::nullopt},
        {"1e20", std::nullopt},
        {"2.5", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScrollbackLimit(c.value), c.limit) << (c.value ? c.value : "unset");
}

// The program refuses a value that is none before it takes the terminal: the message on
// standard error, nothing on standard output (no screen mode set, nothing painted).
TEST(ScrollbackLimit, TheProgramRefusesAValueThatIsNoneBeforeTakingTheTerminal) {
    TempDirectory dir;
    struct Case {
        const char* value;
        const char* err;
        const char* exitCode;
    };
    const char* refused = "vektnc: VEKTNC_SCROLLBACK must be a whole number of rows from 0 to "
                          "100000 (unset: 10000)\n";
    const Case cases[] = {
        {"-5", refused, "2\n"},
        {"abc", refused, "2\n"},
        {"18446744073709551615", refused, "2\n"},
        // Taken: the start goes on, to find no terminal.
        {"250", "vektnc is a full-screen program: run it in a terminal.\n", "1\n"},
    };
    for (const Case& c : cases) {
        const std::string command = "HOME=$PWD XDG_CONFIG_HOME= VEKTNC_SCROLLBACK='" +
                                    std::string(c.value) + "' " + VEKTNC_RUNNABLE +
                                    " </dev/null >out 2>err; echo $? >rc";
        ASSERT_EQ(std::system(command.c_str()), 0);
        EXPECT_EQ(ReadFile("err"), c.err) << c.value;
        EXPECT_EQ(ReadFile("rc"), c.exitCode) << c.value;
        EXPECT_EQ(ReadFile("out"), "") << c.value;
    }
}

TEST_F(History, ScrollbackOffKeepsNothingAndLeavesTheKeysUnbound) {
    ctx.screen.history.setLimit(*ScrollbackLimit("0"));
    writeLines(1, 40);
    EXPECT_EQ(ctx.screen.history.size(), 0u);
    HistoryView view(ctx.screen);
    EXPECT_FALSE(view.takeExtendedKey(Scan::PgUp));
    EXPECT_FALSE(view.takeExtendedKey(Scan::F3));
    keys.extended(Scan::PgUp).type("n");
    keys.at(1000).then([&] { EXPECT_TRUE(showsLive()); });
    run();
    EXPECT_EQ(serial.sentBytes(), "n");
}

} // namespace vektnc
