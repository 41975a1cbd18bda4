// SPDX-License-Identifier: GPL-2.0-or-later
// Finding the program that a stored name means on the search path.

#include "platform/process/terminal_programs.h"
#include "terminal_fixture.h"

#include <filesystem>
#include <fstream>

namespace vektnc {

namespace {
// Builds a small tree of files in a temporary directory and looks names up in it along a search
// path. The helper makes the parent directories, writes a script and then replaces its
// permissions, so a file made with false can be read but not run.
void program(const std::filesystem::path& path, bool executable = true) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << "#!/bin/sh\n";
    std::filesystem::permissions(path, executable ? std::filesystem::perms::owner_all
                                                  : std::filesystem::perms::owner_read);
}
} // namespace

TEST(FindOnPath, NamesAreMatchedWithoutCaseTheExactSpellingFirstAndOnlyPrograms) {
    const TempDirectory dir;
    const std::string a = (dir.path() / "a").string(), b = (dir.path() / "b").string();
    program(dir.path() / "a" / "readme", false);
    program(dir.path() / "a" / "Editor");
    program(dir.path() / "b" / "editor");
    program(dir.path() / "b" / "nano");
    program(dir.path() / "b" / "README");
    program(dir.path() / "here");
    // The trailing colon adds an empty last entry. Finding "./here" through it needs the temporary
    // directory to be the current one.
    const std::string path = a + ":" + b + ":";
    EXPECT_EQ(FindOnPath("NANO", path), b + "/nano");
    EXPECT_EQ(FindOnPath("editor", path), a + "/Editor") << "the first directory that has one";
    EXPECT_EQ(FindOnPath("Editor", a + ":" + b), a + "/Editor");
    EXPECT_EQ(FindOnPath("readme", path), b + "/README") << "a file that cannot run is passed by";
    EXPECT_EQ(FindOnPath("HERE", path), "./here") << "an empty entry is the current directory";
    EXPECT_EQ(FindOnPath("vi", path), "");
    // A name with a slash comes back unchanged, without a search: the tree holds no such file.
    EXPECT_EQ(FindOnPath("/usr/bin/Whatever", path), "/usr/bin/Whatever");
    EXPECT_EQ(FindOnPath("", path), "");
}

} // namespace vektnc
