// SPDX-License-Identifier: GPL-2.0-or-later
// The shell-outs: what is started, with which arguments, and the terminal after.

#include "app/main_loop.h"
#include "files/shell_outs.h"
#include "platform/filesystem/files.h"
#include "platform/terminal/keys.h"
#include "screen/status_area.h"
#include "screen/windows.h"
#include "terminal_fixture.h"

#include <filesystem>

namespace vektnc {

namespace {
class ShellOuts : public TerminalFixture {
protected:
    void SetUp() override {
        DrawStatusArea(ctx.screen);
        RestoreTerminalWindow(ctx.screen);
        ctx.state.startDirectory = CurrentDirectory();
        // The configured name is in upper case while the program is installed as "nano"; the
        // editor is found all the same.
        ctx.config.EditorName = "NANO";
        programs.install("nano", "/usr/bin/nano");
        ctx.screen.write("terminal text");
    }
    void edit(const std::string& typed) {
        keys.type(typed).press(Key::Enter);
        RunEditor(ctx);
    }
};
} // namespace

TEST_F(ShellOuts, ShellRunsTheInterpreterWithTheBannerAndLeavesTheScreenAsItWas) {
    programs.interpreter = "/bin/bash";
    const std::string row5 = rowText(5);
    DosShell(ctx);
    ASSERT_EQ(programs.runs().size(), 1u);
    EXPECT_EQ(programs.runs()[0].arguments, std::vector<std::string>{"/bin/bash"});
    EXPECT_TRUE(programs.runs()[0].banner.starts_with("Type EXIT to return to VEK TNC Terminal\n"));
    EXPECT_TRUE(programs.runs()[0].banner.ends_with("\n\n"));
    EXPECT_EQ(rowText(5), row5);
    EXPECT_EQ(cursorColumn(), 14);
    EXPECT_EQ(serial.sentBytes(), "") << "nothing goes to the TNC";
}

TEST_F(ShellOuts, ShellPutsTheStartDirectoryBackAndEndsWhenItIsGone) {
    std::filesystem::create_directory("elsewhere");
    // The hook runs while the shell is supposed to be running and moves this process to another
    // folder, as DosShell has to undo on return.
    programs.during = [] { std::filesystem::current_path("elsewhere"); };
    DosShell(ctx);
    EXPECT_EQ(CurrentDirectory(), ctx.state.startDirectory.str());

    ctx.state.startDirectory = (dir.path() / "removed").string();
    // The call ends the process, so EXPECT_EXIT runs it in a child process and checks its exit
    // code and its message on standard error.
    EXPECT_EXIT(DosShell(ctx), testing::ExitedWithCode(ENOENT),
                "I/O error 2: .*/removed: No such file or directory");
}

TEST_F(ShellOuts, BytesReceivedWhileTheShellRunsAreShownAfterIt) {
    openTerminalWindow();
    ctx.config.ReceivedColour = PcColour::LightCyan;
    const std::string burst(500, 'Q');
    programs.runMs = 60000;
    // The burst arrives one second into a shell that runs for sixty, and Alt-X comes only at
    // 70000, after the shell has ended and the bytes could be shown.
    programs.during = [&] { serial.receiveAt(clock.now() + 1000, burst); };
    keys.extended(Scan::AltD).at(70000).extended(Scan::AltX).type("Y");
    RunTerminal(ctx);
    std::string shown;
    // The 500 characters fill six rows and 20 columns of a seventh, so the whole window is
    // gathered before counting.
    for (int row = 5; row <= 25; ++row) shown += rowText(row);
    std::size_t count = 0;
    for (char c : shown) count += c == 'Q';
    EXPECT_EQ(count, 500u) << "every byte";
}

TEST_F(ShellOuts, AShellThatCannotBeStartedLeavesANotice) {
    programs.interpreter = "/no/such/shell";
    programs.startError = ENOENT;
    DosShell(ctx);
    EXPECT_EQ(noticeRow(), "*** Shell /no/such/shell: No such file or directory - not started");
}

TEST_F(ShellOuts, EditorGetsTheFileNameInUpperCaseOrTheExistingFileAsOneArgument) {
    writeFile("notes.txt", "x");
    struct Case {
        std::string typed;
        std::string argument;
    };
    // A name that matches an existing file apart from case becomes that file's own name; any other
    // is put in upper case. Blanks and the semicolon stay inside one argument, and a leading dash
    // gets "./" so that the editor does not take it for an option.
    for (const Case& c : {Case{"letter.txt", "LETTER.TXT"}, Case{"NOTES.txt", "notes.txt"},
                          Case{"two words; rm x", "TWO WORDS; RM X"}, Case{"-r", "./-R"}}) {
        // The list of runs grows over the cases, so each one is measured against the count before
        // it.
        const std::size_t before = programs.runs().size();
        edit(c.typed);
        ASSERT_EQ(programs.runs().size(), before + 1);
        EXPECT_EQ(programs.runs().back().arguments,
                  (std::vector<std::string>{"/usr/bin/nano", c.argument}));
        EXPECT_EQ(programs.runs().back().banner, "");
    }
}

TEST_F(ShellOuts, EditorPromptAndAnEmptyNameRunsNothing) {
    std::string prompt;
    // Reads the prompt while it is open; the Enter after it gives the empty name.
    keys.then([&] { prompt = rowText(11, 35, 72); }).press(Key::Enter);
    const std::string row11 = rowText(11);
    RunEditor(ctx);
    EXPECT_EQ(prompt, "\xba Edit Filename : " + std::string(19, ' ') + "\xba");
    EXPECT_TRUE(programs.runs().empty());
    EXPECT_EQ(rowText(11), row11);
    EXPECT_EQ(cursorColumn(), 14);
}

TEST_F(ShellOuts, AnEditorNotOnThePathLeavesANotice) {
    // No program is installed under this name, so the search fails before anything is started.
    ctx.config.EditorName = "NOEDIT";
    edit("a.txt");
    EXPECT_TRUE(programs.runs().empty());
    EXPECT_EQ(noticeRow(), "*** Editor NOEDIT: No such file or directory - not started");
}

} // namespace vektnc
