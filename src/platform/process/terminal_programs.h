// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The shell-outs on the user's terminal: a program started with posix_spawn in the foreground,
// with the console handed over for its run.

#include "platform/process/child_programs.h"

namespace vektnc {

class TerminalConsole;

class TerminalPrograms : public ChildPrograms {
public:
    explicit TerminalPrograms(TerminalConsole& console, int outputFd);

    std::string commandInterpreter() override;
    std::string findProgram(std::string_view name) override;
    int runOnTerminal(const std::vector<std::string>& arguments, std::string_view banner) override;
    int runToFile(const std::vector<std::string>& arguments, const std::string& outputFile,
                  int timeoutMs) override;

private:
    TerminalConsole& console_;
    int outputFd_;
};

// The program file that `name` names on the search path `path` (directories separated by ':'),
// matched without regard to case; the exact spelling is taken first. Empty when none.
std::string FindOnPath(std::string_view name, std::string_view path);

} // namespace vektnc
