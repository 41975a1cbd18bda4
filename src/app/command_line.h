// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The Linux options around the DOS ones: -h/--help, -V/--version and --ports answer on standard
// output and end at once, --adif [FILE] writes the QSO log as ADIF instead of running the
// terminal; any other argument that starts with '-' is refused. Everything else (the DOS options
// "/NOCQ", "/CHECK", "/VIEWID", "/?") is the terminal's.

#include <string>
#include <string_view>
#include <vector>

namespace vektnc {

// Exit codes of vektnc besides 0, 1 (after "/VIEWID" and "/?"), the settings files' 100 and
// 106, an I/O error's number and 128 + a signal's number.
constexpr int UsageExitCode = 2;   // an option that is not one
constexpr int ComPortExitCode = 3; // the COM port could not be opened, or the ports file used

struct CommandLine {
    enum class Action { Run, Help, Version, Ports, Refuse, Adif };
    Action action = Action::Run;
    // What to print: on standard output, or on standard error for Refuse; for Ports the list
    // of the ports is made by the caller; for Adif the QSO log to read (empty: QSOLOG.VEK).
    std::string text;
};

CommandLine ParseCommandLine(const std::vector<std::string_view>& arguments);

} // namespace vektnc
