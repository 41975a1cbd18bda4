// SPDX-License-Identifier: GPL-2.0-or-later
// Every way out of a terminal session gives the terminal back as it was: the same modes (stty),
// the main screen, a visible cursor; and the ways through EndProgram run the end hooks.

#include "temp_folder.h"
#include "tmux_pane.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>

namespace vektnc {

namespace {

struct WayOut {
    const char* mode;
    int signal;             // sent once the demo waits; 0 for none
    int exitCode;           // as the shell reports it
    bool hooksRun;          // the end hooks ran
    const char* shownAfter; // text on the main screen afterwards
};

void PrintTo(const WayOut& way, std::ostream* os) {
    *os << way.mode;
}

// The session demo in a pane, between two `stty -g` of the pane's terminal ("before" and
// "after" in the folder); "rc" gets the exit status as the shell reports it.
std::unique_ptr<TmuxPane> startDemo(const std::string& mode, const std::string& d) {
    const std::string script = "ulimit -c 0; stty -g > " + d + "/before; " + SESSION_DEMO + " " +
                               mode + " " + d + "; echo $? > " + d + "/rc; stty -g > " + d +
                               "/after; exec sleep 60";
    return std::make_unique<TmuxPane>("restore-" + mode, 80, 25, "sh -c '" + script + "'");
}

bool ended(const std::string& d) {
    return WaitUntil([&] { return !ReadFile(d + "/after").empty(); });
}

class Restore : public testing::TestWithParam<WayOut> {};

TEST_P(Restore, TerminalComesBackAsItWas) {
    if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
    const WayOut& way = GetParam();
    const TempFolder folder;
    const std::string d = folder.path();
    const auto started = startDemo(way.mode, d);
    const TmuxPane& pane = *started;
    ASSERT_TRUE(pane.started());
    if (way.signal) {
        std::string pid;
        ASSERT_TRUE(WaitUntil([&] { return !(pid = ReadFile(d + "/pid")).empty(); }));
        EXPECT_EQ(pane.display("#{alternate_on}"), "1") << "the session did not take the screen";
        kill(std::atoi(pid.c_str()), way.signal);
    }
    ASSERT_TRUE(ended(d)) << "the demo did not end";

    EXPECT_EQ(std::atoi(ReadFile(d + "/rc").c_str()), way.exitCode);
    EXPECT_EQ(ReadFile(d + "/after"), ReadFile(d + "/before")) << "terminal modes differ";
    EXPECT_EQ(pane.display("#{alternate_on},#{cursor_flag}"), "0,1");
    EXPECT_EQ(!ReadFile(d + "/hook").empty(), way.hooksRun);
    if (*way.shownAfter) {
        const std::string text = pane.capture();
        EXPECT_NE(text.find(way.shownAfter), std::string::npos) << text;
    }
}

INSTANTIATE_TEST_SUITE_P(WaysOut, Restore,
                         testing::Values(WayOut{"normal", 0, 0, false, ""},
                                         WayOut{"fatal", 0, 5, true,
                                                "I/O error 5: DEMO.DAT: Input/output error"},
                                         WayOut{"readkey", SIGTERM, 128 + SIGTERM, true, ""},
                                         WayOut{"wait", SIGTERM, 128 + SIGTERM, true, ""},
                                         WayOut{"delay", SIGHUP, 128 + SIGHUP, true, ""},
                                         WayOut{"segv", 0, 128 + SIGSEGV, false, ""},
                                         WayOut{"farewell", 0, 0, true, "Farewell from the demo"}),
                         [](const auto& info) { return std::string(info.param.mode); });

// A program run in the foreground (a shell-out) finds the terminal as the user had it, Ctrl-C
// meanwhile does not end the program, and the session has its own modes again afterwards.
TEST(Restore, SuspendHandsTheTerminalOverAndResumeTakesItBack) {
    if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
    const TempFolder folder;
    const std::string d = folder.path();
    const auto pane = startDemo("suspend", d);
    ASSERT_TRUE(pane->started());
    ASSERT_TRUE(ended(d)) << "the demo did not end";
    EXPECT_EQ(ReadFile(d + "/rc"), "0\n");
    EXPECT_EQ(ReadFile(d + "/during"), ReadFile(d + "/before"));
    const std::string resumed = ReadFile(d + "/resumed");
    for (const char* mode : {"-icanon", "-isig", "-echo ", "-ixon", "-icrnl"})
        EXPECT_NE(resumed.find(mode), std::string::npos) << mode << " missing in " << resumed;
    EXPECT_EQ(ReadFile(d + "/after"), ReadFile(d + "/before"));
}

// The last picture stays in the shell in its colours: yellow on blue.
TEST(Restore, FarewellPictureKeepsItsColours) {
    if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
    const TempFolder folder;
    const std::string d = folder.path();
    TmuxPane pane("farewell-colours", 80, 25,
                  std::string("sh -c '") + SESSION_DEMO + " farewell " + d + "; exec sleep 60'");
    ASSERT_TRUE(pane.started());
    PaneRows rows;
    ASSERT_TRUE(WaitUntil([&] {
        rows = ParseCapture(pane.capture());
        return rows.size() > 2 && rows[2].size() > 5 && rows[2][5].glyph == U'F';
    })) << pane.capture();
    const std::u32string expected = U"Farewell from the demo";
    for (std::size_t i = 0; i < expected.size(); ++i) {
        ASSERT_LT(5 + i, rows[2].size());
        EXPECT_EQ(rows[2][5 + i].glyph, expected[i]);
        EXPECT_EQ(rows[2][5 + i].attr, 0x1E) << "column " << 6 + i;
    }
}

} // namespace

} // namespace vektnc
