// SPDX-License-Identifier: GPL-2.0-or-later
// The console, session and keyboard on a real terminal: tmux runs the demo programs in a pane
// and reports what the pane shows cell by cell, and delivers real key sequences.

#include "demo_picture.h"
#include "platform/terminal/cp437.h"
#include "scroll_script.h"
#include "temp_folder.h"
#include "tmux_pane.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>

namespace vektnc {

namespace {

// Starts the demo programs in tmux panes and compares what tmux reports with the cells the pane
// should show. A test first waits for a file that the demo writes when it is far enough, then
// polls the pane until it matches, because output reaches tmux with a delay. The expected cells
// come from the same picture or script that the demo uses. The last tests resize a pane under a
// running demo and send keys to another.
std::string describe(int row, int column, char32_t glyph, int attr) {
    char text[96];
    std::snprintf(text, sizeof text, "row %d column %d: U+%04X attr %d", row, column,
                  static_cast<unsigned>(glyph), attr);
    return text;
}

// Empty when the pane shows the picture; else the first differences.
std::string differencesOf(const PaneRows& pane, const Cell* cells, int rows) {
    std::string report;
    int shown = 0;
    // Both loops stop at eight differences, so a wholly wrong pane still gives a short report.
    for (int row = 0; row < rows && shown < 8; ++row) {
        for (int column = 0; column < ScreenColumns && shown < 8; ++column) {
            const Cell& want = cells[row * ScreenColumns + column];
            const char32_t glyph = Cp437::ToUnicode(want.ch);
            PaneCell got;
            // A cell outside the capture keeps glyph 0, so short or missing rows are compared
            // without reading past their end.
            got.glyph = 0;
            if (row < static_cast<int>(pane.size()) && column < static_cast<int>(pane[row].size()))
                got = pane[row][column];
            if (got.glyph == glyph && got.attr == want.attr) continue;
            report += "expected " + describe(row + 1, column + 1, glyph, want.attr) +
                      ", pane has " + describe(row + 1, column + 1, got.glyph, got.attr) + "\n";
            ++shown;
        }
    }
    return report;
}

// Each try overwrites the report, so after a timeout it describes the last capture. The expected
// picture is the demo's second one: a pane still showing the "before" picture does not match yet.
bool showsPicture(const TmuxPane& pane, int rows, std::string& differences) {
    return WaitUntil([&] {
        differences =
            differencesOf(ParseCapture(pane.capture()), DemoPicture(rows, false).data(), rows);
        return differences.empty();
    });
}

struct RenderCase {
    int rows;
    const char* term;
    bool cursorShown;
};

// GoogleTest finds this function by the type of its argument and uses it to print the parameter
// when a test fails.
void PrintTo(const RenderCase& c, std::ostream* os) {
    *os << c.rows << " rows, TERM=" << c.term;
}

// Just binds the parameter type for the TEST_P cases. The plain TEST cases further down share the
// suite name but do not use this class.
class Render : public testing::TestWithParam<RenderCase> {};

TEST_P(Render, PaneShowsEveryGlyphAndColourOfThePicture) {
    if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
    const RenderCase& c = GetParam();
    const TempFolder folder;
    const std::string ready = folder.path() + "/ready";
    TmuxPane pane("render-" + std::to_string(c.rows) + "-" + c.term, 80, c.rows,
                  std::string("env TERM=") + c.term + " " + RENDER_DEMO + " " +
                      std::to_string(c.rows) + (c.cursorShown ? " show " : " hide ") + ready);
    ASSERT_TRUE(pane.started());
    // The demo writes this file after presenting both pictures. An empty file counts as not ready,
    // since it may exist before its text is flushed.
    ASSERT_TRUE(WaitUntil([&] { return !ReadFile(ready).empty(); })) << "the demo did not start";
    std::string differences;
    EXPECT_TRUE(showsPicture(pane, c.rows, differences)) << differences;
    // The demo puts the cursor at column 10, row 12, counted from 1; tmux counts from 0 and so
    // reports 9,11. With a hidden cursor just the flag is compared.
    if (c.cursorShown)
        EXPECT_EQ(pane.display("#{cursor_x},#{cursor_y},#{cursor_flag}"), "9,11,1");
    else
        EXPECT_EQ(pane.display("#{cursor_flag}"), "0");
}

INSTANTIATE_TEST_SUITE_P(Terminals, Render,
                         testing::Values(RenderCase{25, "screen", true},
                                         RenderCase{50, "screen", false},
                                         RenderCase{25, "linux", true}),
                         [](const auto& info) {
                             // Test names must be unique: two cases have 25 rows, so the suffix
                             // tells them apart, as in 25RowsBright16 and 25RowsBoldForBright.
                             return std::to_string(info.param.rows) + "Rows" +
                                    (std::string(info.param.term) == "linux" ? "BoldForBright"
                                                                             : "Bright16");
                         });

struct ScrollCase {
    int rows;
    const char* term;
};

void PrintTo(const ScrollCase& c, std::ostream* os) {
    *os << c.rows << " rows, TERM=" << c.term;
}

class ScrollRender : public testing::TestWithParam<ScrollCase> {};

// The terminal's own scrolling, replayed from the screen's steps, leaves exactly the cells.
TEST_P(ScrollRender, PaneEndsWithTheScreensCells) {
    if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
    const ScrollCase& c = GetParam();
    const TempFolder folder;
    const std::string ready = folder.path() + "/ready";
    TmuxPane pane(std::string("scroll-") + c.term + std::to_string(c.rows), 80, c.rows,
                  std::string("env TERM=") + c.term + " " + SCROLL_DEMO + " " +
                      std::to_string(c.rows) + " " + ready);
    ASSERT_TRUE(pane.started());
    ASSERT_TRUE(WaitUntil([&] { return !ReadFile(ready).empty(); })) << "the demo did not start";
    // Runs the demo's script again on a screen in memory, with a present step that does nothing.
    // The final cells do not depend on painting, so they are what the pane must end with after all
    // its scrolling.
    Screen screen;
    ScrollScript(screen, c.rows, [] {});
    std::string differences;
    EXPECT_TRUE(WaitUntil([&] {
        differences = differencesOf(ParseCapture(pane.capture()), screen.cells(), c.rows);
        return differences.empty();
    })) << differences;
}

INSTANTIATE_TEST_SUITE_P(Terminals, ScrollRender,
                         testing::Values(ScrollCase{25, "xterm-256color"}, ScrollCase{25, "screen"},
                                         ScrollCase{25, "linux"}, ScrollCase{50, "tmux-256color"}),
                         [](const auto& info) {
                             std::string name =
                                 std::string(info.param.term) + std::to_string(info.param.rows);
                             // GoogleTest does not accept hyphens in parameter names:
                             // "xterm-256color" with 25 rows becomes xterm256color25.
                             std::erase(name, '-');
                             return name;
                         });

// The demo presents nothing after its ready file and just waits in readKey, so both the notice and
// the returning picture must come from the handling of the resize itself.
TEST(Render, TooSmallATerminalShowsANoticeAndThePictureComesBack) {
    if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
    const TempFolder folder;
    const std::string ready = folder.path() + "/ready";
    TmuxPane pane("resize", 80, 25, std::string(RENDER_DEMO) + " 25 show " + ready);
    ASSERT_TRUE(pane.started());
    ASSERT_TRUE(WaitUntil([&] { return !ReadFile(ready).empty(); })) << "the demo did not start";
    std::string differences;
    // The full picture must be there before the first resize, or its return at the end would prove
    // nothing.
    ASSERT_TRUE(showsPicture(pane, 25, differences)) << differences;

    pane.resize(70, 20);
    std::string text;
    EXPECT_TRUE(WaitUntil([&] {
        text = pane.capture();
        return text.find("needs a terminal of 80 x 25 characters") != std::string::npos &&
               text.find("this one is 70 x 20") != std::string::npos;
    })) << text;

    pane.resize(80, 25);
    EXPECT_TRUE(showsPicture(pane, 25, differences)) << differences;
}

TEST(Render, RealKeySequencesArriveAsPcCodes) {
    if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
    const TempFolder temp;
    const std::string folder = temp.path();
    TmuxPane pane("keys", 80, 25, std::string(SESSION_DEMO) + " keys " + folder);
    ASSERT_TRUE(pane.started());
    // The demo writes "pid" after its session has started and its first picture is out. Keys sent
    // earlier could meet the terminal's ordinary modes, where Ctrl-C is a signal.
    ASSERT_TRUE(WaitUntil([&] { return !ReadFile(folder + "/pid").empty(); }));
    // Ctrl-C, Ctrl-Z, Ctrl-S and Ctrl-V reach the program as bytes, not as terminal functions.
    pane.sendKeys({"F1",  "F5",   "F10",    "M-a",    "M-x",   "M-F1", "M-F10", "M--",
                   "Up",  "Down", "Left",   "Right",  "Home",  "End",  "PPage", "NPage",
                   "IC",  "DC",   "C-Left", "BSpace", "Enter", "Tab",  "C-a",   "C-c",
                   "C-z", "C-s",  "C-v",    "é",      "Escape"});
    // Codes in the order of the keys sent. Function, cursor and Alt keys give a 0 and then a
    // second code, so F1 is "0 59"; others give one code, so Enter is "13". The 130 appears twice:
    // after a 0 for Alt-minus, and alone for é in code page 437. Escape goes last, so no later
    // byte can join it into a sequence.
    const std::string expected = "0 59 0 63 0 68 0 30 0 45 0 104 0 113 0 130 0 72 0 80 0 75 "
                                 "0 77 0 71 0 79 0 73 0 81 0 82 0 83 0 115 8 13 9 1 3 26 19 22 "
                                 "130 27 ";
    std::string keys;
    // The demo flushes after each code, so the file grows while this polls. The whole text must be
    // equal, so a missing, extra or reordered code fails.
    EXPECT_TRUE(WaitUntil([&] { return (keys = ReadFile(folder + "/keys")) == expected; }))
        << "expected " << expected << "\ngot      " << keys;
}

} // namespace

} // namespace vektnc
