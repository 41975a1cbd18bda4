// SPDX-License-Identifier: GPL-2.0-or-later
// The Linux options around the DOS ones: help, version, --adif with its file, and refusals.

#include "app/command_line.h"

#include <gtest/gtest.h>

namespace vektnc {

// Feeds each argument list to ParseCommandLine and checks the action and the text that come back.
// The order of the options matters little: --adif is refused beside a DOS option placed before it,
// yet gives way to -h placed after it.
TEST(CommandLine, EachOptionGivesItsActionAndAnythingElseIsRefused) {
    using Action = CommandLine::Action;
    struct Case {
        std::vector<std::string_view> arguments;
        Action action;
        std::string text; // for Adif the file; else the start of what is printed
    };
    const Case cases[] = {
        {{}, Action::Run, ""},
        {{"/nocq"}, Action::Run, ""},
        {{"--adif"}, Action::Adif, ""},
        {{"--adif", "old/QSOLOG.VEK"}, Action::Adif, "old/QSOLOG.VEK"},
        {{"--adif", "a", "b"}, Action::Refuse, "vektnc: --adif stands alone"},
        {{"/NOCQ", "--adif"}, Action::Refuse, "vektnc: --adif stands alone"},
        {{"--adif", "-h"}, Action::Help, "Usage: vektnc"},
        {{"-V"}, Action::Version, "vektnc v7.2a for Linux\n"},
        {{"--ports"}, Action::Ports, ""},
        {{"--portz"}, Action::Refuse, "vektnc: unknown option '--portz'"},
    };
    for (const Case& c : cases) {
        const CommandLine line = ParseCommandLine(c.arguments);
        // front() on an empty vector is undefined, so the case without arguments gets an empty
        // label.
        const std::string shown = c.arguments.empty() ? "" : std::string(c.arguments.front());
        EXPECT_EQ(line.action, c.action) << shown;
        if (c.action == Action::Adif) {
            // Compared whole, since an empty text here means that no file was named.
            EXPECT_EQ(line.text, c.text) << shown;
        } else {
            // Only the start is compared, so a case with "" accepts whatever text comes back.
            EXPECT_TRUE(line.text.starts_with(c.text)) << shown << ": " << line.text;
        }
    }
    EXPECT_NE(ParseCommandLine({"--help"}).text.find("  --adif [FILE]  write the QSO log"),
              std::string::npos);
}

} // namespace vektnc
