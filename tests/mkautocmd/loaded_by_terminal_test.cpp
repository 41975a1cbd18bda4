// SPDX-License-Identifier: GPL-2.0-or-later
// The file mkautocmd writes, read back by the terminal's own loader.

#include "program_run.h"
#include "terminal_fixture.h"
#include "tnc/auto_commands.h"

namespace vektnc {

namespace {
// Runs mkautocmd in the fixture's folder, loads the result with LoadAutoCommands and checks which
// slot each command lands in. The folder is handed over first, because the program may run as
// another user and must be able to create its file there.
class WrittenFileLoaded : public TerminalFixture {};
} // namespace

TEST_F(WrittenFileLoaded, GivesTheDefaultCommandsToTheTerminal) {
    ProgramFolder::handOver(dir.path());
    ASSERT_EQ(RunMkAutoCmdProgram(dir.path(), "").exitCode, 0);
    LoadAutoCommands(ctx);
    // The heading lines take no slot: begin[0] is the file's second line, MONITOR ON.
    const auto& begin = ctx.autoCommands.BeginCommands;
    const auto& end = ctx.autoCommands.EndCommands;
    EXPECT_EQ(begin[0], "MONITOR ON");
    EXPECT_EQ(begin[3], "CTEXT << VEK Term v7.2a >>  I'll be with you in a moment.");
    EXPECT_EQ(begin[5], "BTEXT << KORVAN Terminal v7.2a ONLINE >> \xF0");
    EXPECT_EQ(begin[9], "MCOM OFF");
    EXPECT_EQ(end[0], "MONITOR OFF");
    EXPECT_EQ(end[3], "CT I'm not here,  please leave me a message in my mailbox.");
    EXPECT_EQ(end[8], "MRESP ON");
    EXPECT_EQ(end[9], "") << "the tenth end command is empty, sent as a bare CR";
}

} // namespace vektnc
