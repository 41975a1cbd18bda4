// SPDX-License-Identifier: GPL-2.0-or-later
// The screen blanker: when the idle check starts it, its two displays, what comes back after a
// key, Ctrl-S through the main loop, reception and remote mode going on while it runs, and the
// palette fade.

#include "app/main_loop.h"
#include "blanker/blanker.h"
#include "blanker/blanker_internal.h"
#include "files/recorders.h"
#include "platform/terminal/keys.h"
#include "screen/display_mode.h"
#include "screen/status_area.h"
#include "screen/windows.h"
#include "terminal_fixture.h"

#include "station_bytes.h"

#include <optional>

namespace vektnc {

namespace {

// Where the blanker's text (or, while it is typed, its beginning) stands in a picture in which
// nothing else is shown; nullopt for any other picture.
struct TextAt {
    int column = 0, row = 0;
    std::size_t length = 0;
};
std::optional<TextAt> blankerTextIn(const std::vector<Cell>& cells) {
    std::optional<TextAt> found;
    const int rows = static_cast<int>(cells.size()) / ScreenColumns;
    for (int row = 1; row <= rows; ++row) {
        std::string text;
        for (int column = 1; column <= ScreenColumns; ++column)
            text.push_back(static_cast<char>(cells[(row - 1) * ScreenColumns + column - 1].ch));
        const std::size_t first = text.find_first_not_of(' ');
        if (first == std::string::npos) continue;
        const std::string shown = text.substr(first, text.find_last_not_of(' ') - first + 1);
        if (found || !BlankerText.starts_with(shown)) return std::nullopt;
        found = TextAt{static_cast<int>(first) + 1, row, shown.size()};
    }
    return found ? found : TextAt{};
}

class Blanker : public TerminalFixture {
protected:
    void SetUp() override {
        openTerminalWindow();
        ShowDate(ctx.screen, ctx.today());
        ShowClock(ctx.screen, ctx.now());
    }
    // Virtual times of the pictures that show the blanker.
    std::vector<std::int64_t> blankedTimes() const {
        std::vector<std::int64_t> times;
        for (std::size_t i = 0; i < console.history.size(); ++i)
            if (blankerTextIn(console.history[i])) times.push_back(console.times[i]);
        return times;
    }
    // Blanks the screen and goes on as a loop's passes do, until a key wakes it: each pass
    // moves the display on, each wait sleeps until its next change.
    void blankUntilWoken() {
        BlankScreen(ctx);
        while (ctx.curtainUp()) {
            ctx.waitForActivity(60'000);
            IdleCheck(ctx);
        }
    }
    // Every picture painted from `from` until `to` shows the blanker, and there is one.
    ::testing::AssertionResult blankedThroughout(std::int64_t from, std::int64_t to) const {
        int shown = 0;
        for (std::size_t i = 0; i < console.history.size(); ++i) {
            if (console.times[i] < from || console.times[i] >= to) continue;
            if (!blankerTextIn(console.history[i])) {
                std::string rows;
                for (int row = 1; row <= 25; ++row) rows += console.rowOf(i, row) + "\n";
                return ::testing::AssertionFailure()
                       << "not blanked at " << console.times[i] << ":\n"
                       << rows;
            }
            ++shown;
        }
        if (shown == 0) return ::testing::AssertionFailure() << "nothing painted";
        return ::testing::AssertionSuccess();
    }
    // The rows of the cell screen as the console's last picture shows them.
    bool consoleShowsTheScreen() const {
        for (int row = 1; row <= ctx.screen.rowsShown(); ++row)
            if (console.rowOf(console.history.size() - 1, row) != rowText(row)) return false;
        return true;
    }
    // Sets the clock to 9:05 with `hundredths`, for which BlankScreen picks the bounce (or not).
    void pickAnimation(bool bounce) {
        for (int hundredths = 0; hundredths < 100; ++hundredths) {
            clock.set(1997, 3, 7, 9, 5, 0, hundredths);
            std::minstd_rand random = ClockSeededRandom(ctx);
            if ((DrawNumber(random, 1, 9) <= 5) == bounce) return;
        }
        FAIL() << "no start time picks that display";
    }
};

struct IdleCase {
    int delay, lastKey, minute;
    bool blanks;
};

void PrintTo(const IdleCase& c, std::ostream* os) {
    *os << "delay " << c.delay << ", last key at minute " << c.lastKey << ", now minute "
        << c.minute << (c.blanks ? ": blanks" : ": stays");
}

class IdleRule : public Blanker, public testing::WithParamInterface<IdleCase> {};

TEST_P(IdleRule, IdleMinutesCountAcrossTheHourAndOnlyDelaysOfOneTo59Blank) {
    const IdleCase& c = GetParam();
    clock.set(1997, 3, 7, 9, c.minute, 30);
    ctx.config.BlankerMinutes = static_cast<std::int16_t>(c.delay);
    ctx.state.keyActivity.lastKeyMinute = static_cast<std::int16_t>(c.lastKey);
    const std::int64_t before = clock.now();
    IdleCheck(ctx);
    EXPECT_EQ(ctx.curtainUp(), c.blanks);
    EXPECT_EQ(clock.now(), before) << "the idle check returns at once";
}

INSTANTIATE_TEST_SUITE_P(
    Blanker, IdleRule,
    testing::Values(IdleCase{5, 10, 14, false}, IdleCase{5, 10, 15, true},
                    IdleCase{5, 58, 2, false}, IdleCase{5, 58, 3, true},
                    IdleCase{5, 10, 9, true},   // a pass that comes 59 minutes late still blanks
                    IdleCase{5, 10, 10, false}, // an hour on, the count starts again
                    IdleCase{59, 0, 59, true}, IdleCase{1, 59, 0, true}, IdleCase{0, 10, 10, false},
                    IdleCase{0, 10, 30, false}, IdleCase{-5, 10, 5, false},
                    IdleCase{60, 10, 10, false}, IdleCase{90, 0, 30, false}),
    [](const auto& info) {
        const IdleCase& c = info.param;
        return "Delay" + std::to_string(c.delay + 100) + "Key" + std::to_string(c.lastKey) +
               "Minute" + std::to_string(c.minute);
    });

TEST_F(Blanker, MainLoopBlanksAtTheDelayAcrossTheHourAndNotAgainAtOnceAfterTheKey) {
    clock.set(1997, 3, 7, 9, 58, 20);
    ctx.config.BlankerMinutes = 5;
    ctx.state.keyActivity.lastKeyMinute = 58;
    ctx.state.minute = 58;
    // 10:03 is 5 minutes after 9:58. The key at 10:07 wakes the screen and is typed; the next
    // blanking is 5 minutes after it.
    const std::int64_t minute = 60'000;
    const std::int64_t at1003 = 4 * minute + 40'000;
    keys.at(at1003 + 4 * minute).type("q");
    keys.at(at1003 + 9 * minute + 30'000).type("w").extended(Scan::AltX).type("Y");
    RunTerminal(ctx);

    const std::vector<std::int64_t> blanked = blankedTimes();
    ASSERT_FALSE(blanked.empty());
    EXPECT_GE(blanked.front(), at1003);
    EXPECT_LT(blanked.front(), at1003 + 2'000) << "at the first pass of minute 3";
    std::vector<std::int64_t> second;
    for (std::int64_t t : blanked)
        if (t > at1003 + 4 * minute + 7'000) second.push_back(t);
    ASSERT_FALSE(second.empty()) << "blanked again 5 minutes after the waking key";
    EXPECT_GE(second.front(), at1003 + 9 * minute) << "not at once after the key";
    EXPECT_EQ(serial.sentBytes(), "qw") << "the keys that end the blanking are typed";
}

TEST_F(Blanker, CtrlSBlanksAtOnceWhateverTheDelayAndTheWakingLetterGoesToTheTnc) {
    ctx.config.BlankerMinutes = 0;
    keys.press(Key::Ctrl('S')).at(20'000).type("a").extended(Scan::AltX).type("Y");
    RunTerminal(ctx);
    const std::vector<std::int64_t> blanked = blankedTimes();
    ASSERT_FALSE(blanked.empty());
    EXPECT_LT(blanked.front(), 1'000);
    EXPECT_EQ(serial.sentBytes(), "a") << "Ctrl-S itself is not sent";
    EXPECT_EQ(rowText(1, 1, 12), "ALT-X = Exit");
}

TEST_F(Blanker, RemoteModesLoopBlanksTooAndTheWakingEscLeavesIt) {
    clock.set(1997, 3, 7, 9, 5, 30);
    ctx.config.BlankerMinutes = 2;
    ctx.state.keyActivity.lastKeyMinute = 5;
    // F10 at 9:05:30; 9:07 is two minutes on; Esc at 9:09 wakes the screen, then leaves.
    keys.extended(Scan::F10).at(210'000).press(Key::Esc).extended(Scan::AltX).type("Y");
    RunTerminal(ctx);
    const std::vector<std::int64_t> blanked = blankedTimes();
    ASSERT_FALSE(blanked.empty());
    EXPECT_GE(blanked.front(), 90'000);
    EXPECT_LT(blanked.front(), 92'000);
    EXPECT_TRUE(serial.sentBytes().ends_with("RING OFF\r\r")) << "Esc ended remote mode";
}

class BothDisplays : public Blanker, public testing::WithParamInterface<bool> {};

TEST_P(BothDisplays, TheScreenIsLeftAsItWasAndShownAgainWithTheKeyUnread) {
    pickAnimation(GetParam());
    ctx.screen.textColor(PcColour::LightCyan);
    ctx.screen.write("some traffic");
    ctx.screen.gotoXY(7, 3);
    std::vector<std::string> before;
    for (int row = 1; row <= 25; ++row) before.push_back(rowText(row));
    ctx.present();
    console.history.clear();
    // The clock moves on to 9:12 while the screen is blanked.
    keys.at(7 * 60'000).type("x");
    blankUntilWoken();

    const auto first = blankerTextIn(console.history.at(0));
    ASSERT_TRUE(first);
    if (GetParam()) {
        EXPECT_EQ(first->column, 1);
        EXPECT_EQ(first->row, 1) << "the bounce starts at the top left";
    }
    for (int row = 1; row <= 25; ++row) {
        if (row == 2) continue;
        EXPECT_EQ(rowText(row), before[row - 1]) << "row " << row;
    }
    EXPECT_EQ(rowText(2, 70, 74), "09:12") << "the clock is written again";
    EXPECT_EQ(ctx.screen.window().top, 5);
    EXPECT_EQ(ctx.screen.whereX(), 7);
    EXPECT_EQ(ctx.screen.whereY(), 3);
    EXPECT_EQ(ctx.screen.textAttr(), static_cast<std::uint8_t>(PcColour::LightCyan));
    EXPECT_TRUE(ctx.screen.cursorVisible());
    EXPECT_EQ(ctx.state.keyActivity.lastKeyMinute, 12);
    EXPECT_TRUE(ctx.loopKeyPressed());
    ctx.present();
    EXPECT_TRUE(consoleShowsTheScreen()) << "the next paint shows every row again";
}

INSTANTIATE_TEST_SUITE_P(Blanker, BothDisplays, testing::Bool(),
                         [](const auto& info) { return info.param ? "Bounce" : "Typewriter"; });

TEST_F(Blanker, InFiftyLineModeEveryRowComesBack) {
    ToggleDisplayMode(ctx.screen, ctx.state.displayMode);
    ctx.screen.gotoXY(1, 30);
    ctx.screen.write("below row 25");
    keys.at(1'000).type("x");
    blankUntilWoken();
    ctx.present();
    EXPECT_EQ(console.rowOf(console.history.size() - 1, 34).substr(0, 12), "below row 25");
    EXPECT_EQ(ctx.screen.window().bottom, 50);
}

// While blanked the main loop goes on: received bytes reach the cell screen and the log, a
// connect report is acted on, nothing waits in the device (where a real line would hold RTS),
// and the console shows the blanker only. The waking key is typed, and the first picture after
// it is the screen as it now stands.
TEST_F(Blanker, TheMainLoopReceivesAndRecordsWhileBlanked) {
    ctx.config.AutoLogging = 'Y';
    ctx.state.quiet = true;
    writeFile("STATION.DAT", StationBytes("Bob", "W1AW"));
    std::string flood;
    for (int i = 0; i < 300; ++i) flood += "line " + std::to_string(i) + " of the flood\r\n";
    serial.receiveAt(10'000, "*** CONNECTED to W1AW\rhello\r").receiveAt(20'000, flood);
    const std::int64_t wakeAt = 60'000;
    struct Seen {
        std::string log;
        bool connected = false;
        bool deviceEmpty = false;
    } seen;
    ctx.recorderFlush = [&](Context& c) {
        FlushRecorders(c);
        if (c.curtainUp() && clock.now() > 30'000 && clock.now() < wakeAt) {
            seen.log = readFile(LogFileName(3, 7));
            seen.connected = c.state.connection.connected;
            seen.deviceEmpty = serial.nextReceiveTime() < 0;
        }
    };
    keys.press(Key::Ctrl('S')).at(wakeAt).type("k").at(wakeAt + 1'000).extended(Scan::AltX);
    keys.type("Y");
    RunTerminal(ctx);

    EXPECT_TRUE(seen.connected) << "the connect report is acted on while blanked";
    EXPECT_NE(seen.log.find("*** CONNECTED to W1AW\rhello\r"), std::string::npos) << seen.log;
    EXPECT_NE(seen.log.find("line 299 of the flood\r"), std::string::npos)
        << "the whole flood is in the log before the wake";
    EXPECT_TRUE(seen.deviceEmpty) << "nothing is left waiting in the device";
    EXPECT_EQ(serial.sentBytes(), "k") << "the waking key is typed";

    EXPECT_TRUE(blankedThroughout(1'000, wakeAt));
    std::size_t woken = 0;
    while (woken < console.times.size() && console.times[woken] < wakeAt) ++woken;
    ASSERT_LT(woken, console.history.size());
    EXPECT_NE(console.rowOf(woken, 3).find("Bob"), std::string::npos)
        << "the station looked up meanwhile is shown";
    bool floodShown = false;
    for (int row = 5; row <= 25; ++row)
        floodShown |= console.rowOf(woken, row).find("line 299 of the flood") != std::string::npos;
    EXPECT_TRUE(floodShown) << "the first picture after the wake shows what arrived";
}

// The log keeps its promise while blanked: a received line reaches the file within the 50 ms
// of its batches, whichever display runs and wherever in its steps the line comes.
class BlankedLog : public Blanker, public ::testing::WithParamInterface<bool> {};

TEST_P(BlankedLog, LinesReachTheFileWithin50Ms) {
    pickAnimation(GetParam());
    ctx.state.quiet = true;
    ToggleLog(ctx);
    const std::int64_t start = clock.now();
    const std::vector<std::pair<std::int64_t, std::string>> lines{
        {start + 10'000, "\r\nfirst line\r"},
        {start + 13'730, "\r\nsecond line\r"},
        {start + 17'150, "\r\nthird line\r"}};
    for (const auto& [at, line] : lines) serial.receiveAt(at, line);
    std::vector<std::int64_t> written(lines.size(), -1);
    ctx.recorderFlush = [&](Context& c) {
        FlushRecorders(c);
        const std::string log = readFile(LogFileName(3, 7));
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (written[i] < 0 && log.find(lines[i].second) != std::string::npos)
                written[i] = clock.now();
    };
    const std::int64_t wakeAt = start + 30'000;
    keys.press(Key::Ctrl('S')).at(wakeAt).type("k").extended(Scan::AltX).type("Y");
    RunTerminal(ctx);
    EXPECT_TRUE(blankedThroughout(start + 1'000, wakeAt));
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_GE(written[i], lines[i].first) << lines[i].second;
        EXPECT_LE(written[i] - lines[i].first, 50) << lines[i].second;
    }
}

INSTANTIATE_TEST_SUITE_P(Displays, BlankedLog, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Bounce" : "Typewriter";
                         });

// Remote mode's loop goes on as well: a connection is greeted and /HELP answered while the
// screen stays blanked.
TEST_F(Blanker, RemoteModeAnswersWhileBlanked) {
    clock.set(1997, 3, 7, 9, 5, 30);
    ctx.config.BlankerMinutes = 1;
    ctx.state.keyActivity.lastKeyMinute = 5;
    writeFile("STATION.DAT", StationBytes("Bob", "W1AW"));
    // F10 at 9:05:30; blanked from 9:06; a station connects and asks for help at 9:08.
    serial.receiveAt(150'000, "*** CONNECTED to W1AW\r/HELP\r");
    const std::int64_t wakeAt = 300'000;
    keys.extended(Scan::F10).at(wakeAt).press(Key::Esc).extended(Scan::AltX).type("Y");
    RunTerminal(ctx);

    std::string answered;
    for (const SentByte& byte : serial.sent())
        if (byte.ms >= 150'000 && byte.ms < 155'000)
            answered.push_back(static_cast<char>(byte.byte));
    EXPECT_NE(answered.find("Welcome to the VEKTNC Remote Mode\r"), std::string::npos) << answered;
    EXPECT_NE(answered.find("Your commands available . . .\r"), std::string::npos) << answered;
    EXPECT_TRUE(blankedThroughout(40'000, wakeAt));
}

// A dialogue that looks for a key wants the operator: a page while blanked is shown at once and
// can be answered.
TEST_F(Blanker, APageWhileBlankedIsShownAndAnswered) {
    ctx.state.quiet = true;
    serial.receiveAt(10'000, std::string(1, static_cast<char>(253)));
    keys.press(Key::Ctrl('S')).at(13'500).press(Key::Enter).extended(Scan::AltX).type("Y");
    RunTerminal(ctx);
    bool pageShown = false;
    for (std::size_t i = 0; i < console.history.size(); ++i)
        pageShown |= console.times[i] < 13'500 &&
                     console.rowOf(i, 7).find("Trying To Get Your Attention") != std::string::npos;
    EXPECT_TRUE(pageShown);
    EXPECT_NE(serial.sentBytes().find("has responded!"), std::string::npos) << serial.sentBytes();
}

TEST_F(Blanker, BounceRunsDiagonallyAndTurnsAtColumn54AndRow24) {
    pickAnimation(true);
    console.history.clear();
    const std::int64_t start = clock.now();
    keys.at(start + 120 * 300).type("x");
    blankUntilWoken();
    std::vector<TextAt> frames;
    for (const auto& cells : console.history)
        if (auto at = blankerTextIn(cells); at && at->length > 0) frames.push_back(*at);
    ASSERT_GE(frames.size(), 100u);
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const int step = static_cast<int>(i);
        // Both bounce off their edges: columns 1-54, rows 1-24.
        const int column = step % 106 < 54 ? 1 + step % 106 : 107 - step % 106;
        const int row = step % 46 < 24 ? 1 + step % 46 : 47 - step % 46;
        ASSERT_EQ(frames[i].column, column) << "frame " << i;
        ASSERT_EQ(frames[i].row, row) << "frame " << i;
    }
    EXPECT_EQ(frames.size(), 120u) << "a frame every 300 ms, the key seen after its frame";
}

TEST_F(Blanker, BounceInFiftyLinesShowsItsLastRowOnRow49) {
    pickAnimation(true);
    ToggleDisplayMode(ctx.screen, ctx.state.displayMode);
    keys.at(clock.now() + 60 * 300).type("x");
    blankUntilWoken();
    int lowest = 0;
    for (const auto& cells : console.history)
        if (auto at = blankerTextIn(cells)) lowest = std::max(lowest, at->row);
    EXPECT_EQ(lowest, 49);
}

TEST_F(Blanker, TypewriterTypesAndErasesWithinTheScreenAndNoticesAKeyAfterACycle) {
    for (DisplayMode mode : {DisplayMode::CGA, DisplayMode::VGA}) {
        const int lastRow = mode == DisplayMode::VGA ? 49 : 24;
        if (ctx.state.displayMode != mode) ToggleDisplayMode(ctx.screen, ctx.state.displayMode);
        pickAnimation(false);
        console.history.clear();
        const std::int64_t start = clock.now();
        // A key during a cycle waits for its end: 1 s, then 26 characters typed and erased at
        // 100 ms each. Many cycles are looked at before it.
        keys.at(start + 50 * 6'200 + 500).type("x");
        blankUntilWoken();
        EXPECT_EQ(clock.now() - start, 51 * 6'200) << "ends at the end of the cycle";
        int longest = 0;
        for (const auto& cells : console.history) {
            const auto at = blankerTextIn(cells);
            ASSERT_TRUE(at);
            if (at->length == 0) continue;
            ASSERT_LE(at->column + static_cast<int>(at->length) - 1, 79);
            ASSERT_LE(at->column + static_cast<int>(BlankerText.size()) - 1, 79)
                << "placed where the whole text fits";
            ASSERT_LE(at->row, lastRow);
            longest = std::max(longest, static_cast<int>(at->length));
        }
        EXPECT_EQ(longest, 26);
        ctx.readKey();
    }
}

TEST_F(Blanker, FadeDarkensThePaletteIn64FramesAndKeepsTheCells) {
    ctx.screen.write("still here");
    const std::int64_t start = clock.now();
    console.fades.clear();
    FadeOutPalette(ctx);
    EXPECT_EQ(clock.now() - start, 914) << "64 frames at 70 a second";
    ASSERT_EQ(console.fades.size(), 64u);
    for (int step = 1; step <= 64; ++step) EXPECT_EQ(console.fades[step - 1], std::min(step, 63));
    EXPECT_EQ(rowText(5, 1, 10), "still here");
    ResetTextMode(ctx);
    EXPECT_EQ(ctx.screen.paletteFade(), 0);
    EXPECT_EQ(rowText(5, 1, 10), std::string(10, ' '));
}

} // namespace

} // namespace vektnc
