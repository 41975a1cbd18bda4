// SPDX-License-Identifier: GPL-2.0-or-later
// mkautocmd on a terminal: the question takes one key without Enter, and the terminal gets its
// own mode and colours back however the program ends.

#include "program_run.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>

namespace {

const std::string OldFile = "OLD LINE\r\n";
// The question in light cyan; the terminal's own colours while the program waits for the key.
const std::string Question =
    "\x1b[96mAUTOCMD.TNC Exists!  Overwrite with default settings? \x1b[0m";

bool takesSingleKeys(const termios& mode) {
    return (mode.c_lflag & (ICANON | ECHO)) == 0;
}

bool isLineMode(const termios& mode) {
    return (mode.c_lflag & (ICANON | ECHO)) == (ICANON | ECHO);
}

} // namespace

TEST(MkAutoCmdTerminal, OneKeyAnswersWithoutEnterInColour) {
    ProgramFolder folder;
    folder.write("Autocmd.Tnc", OldFile);
    TerminalRun program(folder.path());
    ASSERT_TRUE(program.waitForOutput(Question)) << program.output();
    EXPECT_TRUE(takesSingleKeys(program.mode()));
    // Alt-N, Ctrl-Down and F2 send escape sequences: no answer, whatever letters they hold.
    program.type("\x1bn\x1b[1;5B\x1bOQxy");
    const int status = program.waitForEnd();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(program.output(), Question +
                                    "\x1b[94mY\r\nThe new AUTOCMD.TNC file has been saved. . .\r\n"
                                    "\x1b[0m");
    EXPECT_NE(folder.read("Autocmd.Tnc"), OldFile);
    EXPECT_TRUE(isLineMode(program.mode()));
}

namespace {
struct Interruption {
    const char* name;
    int signal;
    // Typed by the operator (Ctrl-C) or sent from outside (kill).
    bool typed;
};

void PrintTo(const Interruption& i, std::ostream* os) {
    *os << "signal " << i.signal << (i.typed ? ", typed" : ", sent from outside");
}
} // namespace

class InterruptedQuestion : public testing::TestWithParam<Interruption> {};

TEST_P(InterruptedQuestion, RestoresTheTerminalAndKeepsTheFile) {
    const Interruption& interruption = GetParam();
    ProgramFolder folder;
    folder.write("Autocmd.Tnc", OldFile);
    TerminalRun program(folder.path());
    ASSERT_TRUE(program.waitForOutput(Question)) << program.output();
    ASSERT_TRUE(takesSingleKeys(program.mode()));
    if (interruption.typed) {
        program.type("\x03");
    } else {
        kill(program.pid(), interruption.signal);
    }
    const int status = program.waitForEnd();
    ASSERT_TRUE(WIFSIGNALED(status)) << "ended by the signal, as without the question";
    EXPECT_EQ(WTERMSIG(status), interruption.signal);
    EXPECT_TRUE(isLineMode(program.mode()));
    EXPECT_EQ(folder.read("Autocmd.Tnc"), OldFile);
    EXPECT_EQ(folder.names(), std::vector<std::string>{"Autocmd.Tnc"});
}

INSTANTIATE_TEST_SUITE_P(Signals, InterruptedQuestion,
                         testing::Values(Interruption{"CtrlC", SIGINT, true},
                                         Interruption{"Term", SIGTERM, false},
                                         Interruption{"Hangup", SIGHUP, false}),
                         [](const auto& info) { return std::string(info.param.name); });
