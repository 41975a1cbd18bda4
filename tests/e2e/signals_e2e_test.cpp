// SPDX-License-Identifier: GPL-2.0-or-later
// Signals and limits on the real program: every signal that would end it ends it in order, the
// terminal given back as it was; a write past the file size limit is the log's full-disk case;
// an end during a shell-out is passed on to the program run, which cannot hold it up.

#include "child_process.h"
#include "end_to_end.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace vektnc {

namespace {

std::string endSequence() {
    std::string expected = "\r\r\n|A\r\n\r\r\n\x03\r";
    for (int i = 1; i <= 10; ++i) expected += "END " + std::to_string(i) + "\r";
    return expected;
}

// The terminal ended in order by `signal`: its exit code, the TNC's exit sequence, the shell's
// screen, cursor and terminal modes back.
void expectOrderlyEnd(const Station& station, int signal) {
    ASSERT_TRUE(station.waitForText("EXIT=" + std::to_string(128 + signal))) << station.screen();
    EXPECT_TRUE(WaitUntil([&] { return station.received().ends_with(endSequence()); }))
        << station.received();
    EXPECT_EQ(station.paneFormat("#{alternate_on},#{cursor_flag}"), "0,1");
    EXPECT_TRUE(station.terminalModesRestored());
}

class EndSignal : public EndToEnd, public testing::WithParamInterface<int> {};

TEST_P(EndSignal, EndsInOrderAndGivesTheTerminalBack) {
    Station station("signal-" + std::to_string(GetParam()));
    station.writeStandardFiles();
    ASSERT_TRUE(startReady(station));
    station.signalTerminal(GetParam());
    expectOrderlyEnd(station, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Signals, EndSignal,
                         testing::Values(SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGTRAP, SIGXCPU,
                                         SIGVTALRM, SIGRTMIN + 3),
                         [](const auto& info) { return "Signal" + std::to_string(info.param); });

// Stopped as a job of the user's shell, the terminal is given back as at the end, with the TNC
// left as it is; continued in the foreground, it is taken again: raw keys, the program's
// screen, painted whole. A SIGSTOP cannot be seen: the user's shell takes the terminal back
// meanwhile (its modes, its screen), and the continue alone must take it again. Continued in
// the background (kill -CONT while the shell has the terminal), the program leaves the
// terminal alone and stops again, until the shell continues it in the foreground.
struct StopCase {
    const char* name;
    int signal;
    bool continuedInTheBackgroundFirst;
};

class StopAndContinue : public EndToEnd, public testing::WithParamInterface<StopCase> {};

TEST_P(StopAndContinue, GivesTheTerminalBackAndTakesItAgain) {
    const StopCase& c = GetParam();
    Station station(std::string("stop-") + c.name);
    station.writeStandardFiles();
    station.startTnc();
    station.startTerminalAsJob("/nocq");
    ASSERT_TRUE(PassedToReady(station));
    const std::string sent = station.received();
    const std::string before = station.modesBefore();
    ASSERT_NE(station.paneModes(), before) << "the terminal is not in raw mode";
    const auto givenBack = [&] {
        return station.paneFormat("#{alternate_on},#{cursor_flag}") == "0,1" &&
               station.paneModes() == before;
    };

    station.signalTerminal(c.signal);
    ASSERT_TRUE(WaitUntil([&] { return station.stops() == 1; })) << "not stopped";
    if (c.signal == SIGSTOP) {
        station.setPaneModes(before);
        station.writeToPane("\x1b[?1049l\x1b[?25h");
    }
    EXPECT_TRUE(WaitUntil(givenBack))
        << "the terminal is not given back: "
        << station.paneFormat("#{alternate_on},#{cursor_flag}") << " " << station.paneModes();
    station.writeToPane("\x1b[H\x1b[2Jthe shell's prompt");
    if (c.continuedInTheBackgroundFirst) {
        station.signalTerminal(SIGCONT);
        ASSERT_TRUE(WaitUntil([&] { return station.terminalStopped(); })) << "not stopped again";
        EXPECT_TRUE(givenBack()) << "the terminal was taken from the background";
        EXPECT_TRUE(station.waitForText("the shell's prompt")) << station.screen();
    }

    station.continueAsJob();
    ASSERT_TRUE(WaitUntil([&] {
        return station.paneFormat("#{alternate_on}") == "1" &&
               station.row(1).starts_with("ALT-X = Exit");
    })) << "not painted again:\n"
        << station.screen();
    EXPECT_EQ(station.screen().find("the shell's prompt"), std::string::npos) << station.screen();
    EXPECT_EQ(station.received(), sent) << "the TNC was sent something meanwhile";
    station.keys({"-l", "q"});
    EXPECT_TRUE(WaitUntil([&] { return station.received() == sent + "q"; }))
        << "the key did not reach the TNC by itself: " << station.received();
    EXPECT_EQ(station.stops(), 1);

    station.signalTerminal(SIGTERM);
    expectOrderlyEnd(station, SIGTERM);
}

INSTANTIATE_TEST_SUITE_P(Signals, StopAndContinue,
                         testing::Values(StopCase{"Tstp", SIGTSTP, false},
                                         StopCase{"Stop", SIGSTOP, false},
                                         StopCase{"Ttin", SIGTTIN, false},
                                         StopCase{"TstpThenBackground", SIGTSTP, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A program run on the terminal (Alt-D) is a job of the user's shell with the terminal: stopped
// there (Ctrl-Z), the terminal goes to the user's shell; continued, the program run has the
// terminal again, and after it the terminal is taken back as usual.
TEST_F(EndToEnd, AProgramRunStopsAndContinuesWithTheTerminal) {
    Station station("stop-shellout");
    station.writeStandardFiles();
    const std::string script = station.dir() + "/lines.sh";
    std::ofstream(script)
        << "#!/bin/sh\nwhile read -r line; do echo \"$line\" >> lines.txt; done\n";
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    station.startTnc();
    station.startTerminalAsJob("/nocq", "COMSPEC='" + script + "'");
    ASSERT_TRUE(PassedToReady(station));
    const std::string sent = station.received();
    station.keys({"M-d"});
    ASSERT_TRUE(station.waitForText("Type EXIT to return to VEK TNC Terminal")) << station.screen();
    station.keys({"-l", "before"});
    station.keys({"Enter"});
    ASSERT_TRUE(WaitUntil([&] { return station.readFile("lines.txt") == "before\n"; }));

    station.keys({"C-z"});
    ASSERT_TRUE(WaitUntil([&] { return station.stops() == 1; }))
        << "the program run stopped alone, holding the terminal";
    station.continueAsJob();
    station.keys({"-l", "after"});
    station.keys({"Enter"});
    EXPECT_TRUE(WaitUntil([&] { return station.readFile("lines.txt") == "before\nafter\n"; }))
        << "the program run did not get the terminal again: " << station.readFile("lines.txt");

    station.keys({"C-d"});
    ASSERT_TRUE(WaitUntil([&] { return station.row(1).starts_with("ALT-X = Exit"); }))
        << station.screen();
    station.keys({"-l", "q"});
    EXPECT_TRUE(WaitUntil([&] { return station.received() == sent + "q"; })) << station.received();
    station.signalTerminal(SIGTERM);
    expectOrderlyEnd(station, SIGTERM);
}

// SIGPIPE and SIGXFSZ are ignored: the terminal goes on, and a later SIGTERM still ends it.
TEST_F(EndToEnd, PipeAndFileSizeSignalsAreIgnored) {
    Station station("ignored");
    station.writeStandardFiles();
    ASSERT_TRUE(startReady(station));
    station.signalTerminal(SIGPIPE);
    station.signalTerminal(SIGXFSZ);
    station.keys({"-l", "still here"});
    ASSERT_TRUE(WaitUntil([&] { return station.received().ends_with("still here"); }))
        << station.screen();
    station.signalTerminal(SIGTERM);
    expectOrderlyEnd(station, SIGTERM);
}

// With a file size limit, a flood fills the log to it: the write fails (no SIGXFSZ end), the
// log is closed, and it ends in a whole line; the terminal goes on receiving.
TEST_F(EndToEnd, TheFileSizeLimitIsTheLogsFullDisk) {
    constexpr int Limit = 8192;
    Station station("fsize");
    station.writeStandardFiles();
    ASSERT_TRUE(startReady(station, "prlimit --fsize=" + std::to_string(Limit) + " --"));
    station.keys({"M-l"});
    ASSERT_TRUE(WaitUntil([&] { return station.row(3).find(".LOG") != std::string::npos; }));
    std::string flood;
    for (int i = 0; i < 1000; ++i) flood += "flood line " + std::to_string(10000 + i) + "\\r\\n";
    station.tncEvent("send \"" + flood + "\"");
    ASSERT_TRUE(station.waitForText("flood line 10999")) << station.screen();
    EXPECT_EQ(station.row(3).find(".LOG"), std::string::npos) << "the log is closed";

    const std::string log = station.readFile(TodaysLogName());
    EXPECT_LE(log.size(), static_cast<std::size_t>(Limit));
    ASSERT_TRUE(log.ends_with("\r")) << "a torn line at the end";
    const std::size_t last = log.rfind("flood line ");
    ASSERT_NE(last, std::string::npos) << log;
    EXPECT_EQ(log.size() - last, std::string("flood line 10000\r").size());
    station.signalTerminal(SIGTERM);
    expectOrderlyEnd(station, SIGTERM);
}

// A program run by Alt-D as COMSPEC that writes its PID and its own child's, then waits; one
// that ignores the hang-up as well.
struct ShellCase {
    const char* name;
    bool ignoresHangUp;
};

class EndDuringShellOut : public EndToEnd, public testing::WithParamInterface<ShellCase> {};

TEST_P(EndDuringShellOut, IsPassedToTheProgramAndEndsInOrderWithinSeconds) {
    const ShellCase& c = GetParam();
    Station station(std::string("shellout-") + c.name);
    station.writeStandardFiles();
    const std::string script = station.dir() + "/shell.sh";
    std::ofstream(script) << "#!/bin/sh\n"
                          << (c.ignoresHangUp ? "trap '' HUP\n" : "")
                          << "echo $$ > shell.pid\nsleep 600 &\necho $! > sleep.pid\nwait\n";
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    ASSERT_TRUE(startReady(station, "COMSPEC='" + script + "'"));
    station.keys({"M-d"});
    ASSERT_TRUE(WaitUntil([&] { return !station.readFile("sleep.pid").empty(); }))
        << station.screen();
    const ForeignProcess shell = ForeignProcess::of(std::stoi(station.readFile("shell.pid")));
    const ForeignProcess sleeper = ForeignProcess::of(std::stoi(station.readFile("sleep.pid")));

    const auto start = std::chrono::steady_clock::now();
    station.signalTerminal(SIGTERM);
    expectOrderlyEnd(station, SIGTERM);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now() - start)
                        .count();
    // The program run would wait 600 s; the end gives it a few.
    EXPECT_LT(ms, ScaledMs(EventBoundMs)) << "the end waited for the program run";
    EXPECT_TRUE(shell.gone());
    EXPECT_TRUE(sleeper.gone()) << "what the program run started ends too";
}

INSTANTIATE_TEST_SUITE_P(Signals, EndDuringShellOut,
                         testing::Values(ShellCase{"plain", false}, ShellCase{"nohup", true}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

} // namespace vektnc
