// SPDX-License-Identifier: GPL-2.0-or-later
// mkautocmd run as an operator runs it: the file it writes, the overwrite question answered
// through a pipe, and the files it cannot write.

#include "program_run.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Runs mkautocmd in a fresh ProgramFolder for each case and checks its exit code, both output
// streams and what is left in the folder. A test first sets up the files and permissions, then
// runs the program once with its whole input on a pipe, and compares names, bytes and modes
// afterwards. The texts here are compared byte for byte, so a change to the program's wording or
// to the default commands has to be made here too.
const std::string DefaultFile =
    "*** Place All Your ENDING Auto Commands After This Line ***  (Max 10)\r\n"
    "MONITOR ON\r\n"
    "ECHO OFF\r\n"
    "CMSG ON\r\n"
    "CTEXT << VEK Term v7.2a >>  I'll be with you in a moment.\r\n"
    "BEACON 10\r\n"
    "BTEXT << KORVAN Terminal v7.2a ONLINE >> \xF0"
    "\r\n"
    "USERS 1\r\n"
    "RING ON\r\n"
    "MRESP OFF\r\n"
    "MCOM OFF\r\n"
    "*** Place All Your ENDING Auto Commands After This Line ***  (Max 10)\r\n"
    "MONITOR OFF\r\n"
    "ECHO ON\r\n"
    "CMSG PBBS\r\n"
    "CT I'm not here,  please leave me a message in my mailbox.\r\n"
    "BEACON 0\r\n"
    "BTEXT %\r\n"
    "RING OFF\r\n"
    "MCOM ON\r\n"
    "MRESP ON\r\n"
    "\r\n";

const std::string Question = "AUTOCMD.TNC Exists!  Overwrite with default settings? ";
// Messages on a pipe end in a bare line feed, while the lines of the written file end in CR LF.
const std::string Saved = "The new AUTOCMD.TNC file has been saved. . .\n";
const std::string OldFile = "OLD LINE\r\n";

// Follows a symbolic link to its target. A missing file does not throw; its mode just fails to
// match.
fs::perms modeOf(const fs::path& path) {
    return fs::status(path).permissions();
}

} // namespace

TEST(MkAutoCmd, WithoutAFileWritesTheDefaultAndSaysOnlyThatItDid) {
    ProgramFolder folder;
    const ProgramRun run = RunMkAutoCmdProgram(folder.path(), "");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, Saved);
    EXPECT_EQ(run.err, "");
    // The whole listing is compared, so a temporary file left behind would fail here as well.
    EXPECT_EQ(folder.names(), std::vector<std::string>{"AutoCmd.Tnc"});
    EXPECT_EQ(folder.read("AutoCmd.Tnc"), DefaultFile);
    EXPECT_EQ(modeOf(folder.path() / "AutoCmd.Tnc"), fs::perms(0644)) << "the mode of umask 022";
}

namespace {
struct AnswerCase {
    const char* name;
    const char* existingName;
    const char* input;
    bool overwrites;
    // What the program prints after the question: the capital letter whichever case was typed, or
    // nothing when the input ended without an answer.
    const char* echoed;
};

// GoogleTest finds this by argument lookup when a case fails. The input is printed as a
// std::string, quoted and with escapes, so that "y\n" and "y" can be told apart.
void PrintTo(const AnswerCase& c, std::ostream* os) {
    *os << c.existingName << " exists, input " << testing::PrintToString(std::string(c.input));
}
} // namespace

class OverwriteQuestion : public testing::TestWithParam<AnswerCase> {};

TEST_P(OverwriteQuestion, IsAnsweredByTheFirstYOrN) {
    const AnswerCase& answer = GetParam();
    ProgramFolder folder;
    // 0600 differs from the 0644 that a new file gets under umask 022, so the check below shows
    // whether the old mode was kept.
    folder.write(answer.existingName, OldFile, fs::perms(0600));
    const ProgramRun run = RunMkAutoCmdProgram(folder.path(), answer.input);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(folder.names(), std::vector<std::string>{answer.existingName})
        << "the existing file of another case is the file; no other is left beside it";
    if (answer.overwrites) {
        EXPECT_EQ(run.out, Question + answer.echoed + "\n" + Saved);
        EXPECT_EQ(folder.read(answer.existingName), DefaultFile);
        EXPECT_EQ(modeOf(folder.path() / answer.existingName), fs::perms(0600));
    } else {
        // Declining is not an error: the exit code is 0 here too. With no answer the echoed text
        // is empty and the line feed follows the question directly.
        EXPECT_EQ(run.out, Question + answer.echoed + "\nHalted...\n");
        EXPECT_EQ(folder.read(answer.existingName), OldFile);
    }
}

// In "x \r\n?Qy" the first six characters are passed over and the seventh, y, answers. "no
// thanks\n" is settled by its first letter. "abc\n" holds neither letter, so the end of input
// counts as a refusal, just as empty input does.
INSTANTIATE_TEST_SUITE_P(
    Answers, OverwriteQuestion,
    testing::Values(AnswerCase{"CapitalY", "AutoCmd.Tnc", "Y", true, "Y"},
                    AnswerCase{"SmallYThenEnter", "autocmd.tnc", "y\n", true, "Y"},
                    AnswerCase{"CapitalN", "AUTOCMD.TNC", "N", false, "N"},
                    AnswerCase{"SmallN", "Autocmd.Tnc", "n", false, "N"},
                    AnswerCase{"OtherKeysIgnored", "Autocmd.Tnc", "x \r\n?Qy", true, "Y"},
                    AnswerCase{"NoInput", "Autocmd.Tnc", "", false, ""},
                    AnswerCase{"NoThanks", "Autocmd.Tnc", "no thanks\n", false, "N"},
                    AnswerCase{"InputEndsWithoutAnswer", "Autocmd.Tnc", "abc\n", false, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MkAutoCmd, UnwritableFolderFailsWithAReasonAndNoSuccessMessage) {
    ProgramFolder folder;
    // Without write permission on the folder no file can be created in it. No file exists yet, so
    // the question is not asked and standard output stays empty.
    fs::permissions(folder.path(), fs::perms(0555));
    const ProgramRun run = RunMkAutoCmdProgram(folder.path(), "");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err,
              std::string("mkautocmd: cannot write AutoCmd.Tnc: ") + std::strerror(EACCES) + "\n");
    EXPECT_TRUE(folder.names().empty());
}

TEST(MkAutoCmd, WriteProtectedFileIsKept) {
    ProgramFolder folder;
    // The folder itself stays writable, so replacing the file by a rename would be possible; the
    // test requires that the file's own protection is respected all the same. The refusal comes
    // only after the question has been answered.
    folder.write("autocmd.tnc", OldFile, fs::perms(0444));
    const ProgramRun run = RunMkAutoCmdProgram(folder.path(), "y");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, Question + "Y\n");
    EXPECT_EQ(run.err,
              std::string("mkautocmd: cannot write autocmd.tnc: ") + std::strerror(EACCES) + "\n");
    EXPECT_EQ(folder.read("autocmd.tnc"), OldFile);
    EXPECT_EQ(folder.names(), std::vector<std::string>{"autocmd.tnc"});
}

TEST(MkAutoCmd, AWriteOnlyFileIsReplacedByOneItsOwnerCanRead) {
    ProgramFolder folder;
    folder.write("AutoCmd.Tnc", OldFile, fs::perms(0200));
    const ProgramRun run = RunMkAutoCmdProgram(folder.path(), "y");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // The old mode 0200 is kept and the owner's read bit added: 0200 | 0400 = 0600.
    EXPECT_EQ(modeOf(folder.path() / "AutoCmd.Tnc"), fs::perms(0600));
    EXPECT_EQ(folder.read("AutoCmd.Tnc"), DefaultFile);
}

TEST(MkAutoCmd, WritableFileInAProtectedFolderIsWrittenOverInPlace) {
    ProgramFolder folder;
    // 10 bytes of old text and 1000 more make the file longer than the default one, so a write
    // that did not cut it to length would leave x's at the end.
    folder.write("AutoCmd.Tnc", OldFile + std::string(1000, 'x'), fs::perms(0640));
    // Has to follow the write above, which creates the file. From here on the existing file can be
    // opened for writing, but nothing can be created beside it.
    fs::permissions(folder.path(), fs::perms(0555));
    const ProgramRun run = RunMkAutoCmdProgram(folder.path(), "y");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, Question + "Y\n" + Saved);
    EXPECT_EQ(folder.read("AutoCmd.Tnc"), DefaultFile) << "no rest of the longer old file";
    EXPECT_EQ(modeOf(folder.path() / "AutoCmd.Tnc"), fs::perms(0640));
}

TEST(MkAutoCmd, FullDiskFailsWithAReason) {
    ProgramFolder folder;
    // Writes to /dev/full fail with ENOSPC although opening it succeeds, so this reaches the
    // failure after the open. The message names the link, not its target.
    fs::create_symlink("/dev/full", folder.path() / "AUTOCMD.TNC");
    ProgramFolder::handOver(folder.path() / "AUTOCMD.TNC");
    const ProgramRun run = RunMkAutoCmdProgram(folder.path(), "y");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, Question + "Y\n");
    EXPECT_EQ(run.err,
              std::string("mkautocmd: cannot write AUTOCMD.TNC: ") + std::strerror(ENOSPC) + "\n");
}

TEST(MkAutoCmd, SymbolicLinkKeepsPointingAtTheWrittenFile) {
    ProgramFolder folder;
    // The target lies in a second folder, so the checks can tell writing through the link from
    // replacing the link, and would notice a stray file beside the target.
    ProgramFolder shared;
    shared.write("station.tnc", OldFile);
    fs::create_symlink(shared.path() / "station.tnc", folder.path() / "Autocmd.Tnc");
    ProgramFolder::handOver(folder.path() / "Autocmd.Tnc");
    const ProgramRun run = RunMkAutoCmdProgram(folder.path(), "y");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(fs::is_symlink(folder.path() / "Autocmd.Tnc"));
    EXPECT_EQ(shared.read("station.tnc"), DefaultFile);
    EXPECT_EQ(shared.names(), std::vector<std::string>{"station.tnc"});
}

TEST(MkAutoCmd, ArgumentsAreRefusedAndHelpIsShown) {
    ProgramFolder folder;
    const ProgramRun help = RunMkAutoCmdProgram(folder.path(), "", {"--help"});
    EXPECT_EQ(help.exitCode, 0);
    // rfind with position 0 tries only the start of the text, so this is a "begins with" check
    // that leaves the rest of the help free to change.
    EXPECT_EQ(help.out.rfind("usage: mkautocmd\n", 0), 0u) << help.out;
    const ProgramRun wrong = RunMkAutoCmdProgram(folder.path(), "", {"AUTOCMD.TNC"});
    // 2 marks wrong usage, apart from the 1 of a failed write. The usage text then goes to
    // standard error, whereas --help prints it on standard output.
    EXPECT_EQ(wrong.exitCode, 2);
    EXPECT_EQ(wrong.out, "");
    EXPECT_EQ(wrong.err.rfind("usage: mkautocmd\n", 0), 0u) << wrong.err;
    EXPECT_TRUE(folder.names().empty()) << "nothing written";
}
