// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Other programs run in the foreground on the user's terminal (the shell-outs): the terminal is
// handed over as the user had it and taken back when the program ends. Programs are started
// from an argument vector, never through a shell command line.

#include <string>
#include <string_view>
#include <vector>

namespace vektnc {

class ChildPrograms {
public:
    virtual ~ChildPrograms() = default;

    // The command interpreter for an interactive shell: $COMSPEC, else $SHELL, else /bin/sh.
    virtual std::string commandInterpreter() = 0;
    // The program file that `name` names: a name with a '/' is taken as it stands, any other is
    // looked for on PATH without regard to case (NANO finds nano). Empty when there is none.
    virtual std::string findProgram(std::string_view name) = 0;
    // Prints `banner` on the handed-over terminal, runs `arguments` (the first one the program
    // file) and waits for its end, then takes the terminal back; the next picture is painted
    // whole. 0 when the program ran (whatever its exit status), else the error number of the
    // start.
    virtual int runOnTerminal(const std::vector<std::string>& arguments,
                              std::string_view banner) = 0;
    // Runs `arguments` (the first one the program file) away from the terminal: no input, its
    // standard output into `outputFile` (created, or emptied first), its error output dropped.
    // Waits for its end, at most `timeoutMs`, then stops it. 0 when it ran to its end (whatever
    // its exit status), ETIMEDOUT when it was stopped, else the error number of the output
    // file's creation or of the start.
    virtual int runToFile(const std::vector<std::string>& arguments, const std::string& outputFile,
                          int timeoutMs) = 0;
};

} // namespace vektnc
