// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/command_line.h"

#include "state/terminal_state.h"

#include <algorithm>

namespace vektnc {

namespace {
// Printed by both the help and every refusal. Both append text straight after it, so it has to
// keep its closing newline.
constexpr std::string_view Usage = "Usage: vektnc [/NOCQ | /CHECK | /VIEWID | /?]\n"
                                   "       vektnc --adif [FILE]\n"
                                   "       vektnc -h | --help | -V | --version | --ports\n";

// Fixed text, tied to the code by nothing: an option or exit code that changes elsewhere has to be
// changed here by hand.
constexpr std::string_view Help =
    "VEKTNC, a full-screen packet terminal for Kantronics KPC-2 and KPC-3 TNCs.\n"
    "Run it in the station folder, which holds its settings, command lists and logs.\n"
    "\n"
    "  /NOCQ          no tones: no title Morse, alert tune or sign-off tones\n"
    "  /CHECK         show the loading notices of VEKTNC.CFG and Autocmd.Tnc\n"
    "  /VIEWID        list the stations of STATION.DAT and end\n"
    "  /?             show the usage screen and end\n"
    "  --adif [FILE]  write the QSO log QSOLOG.VEK (or FILE) as ADIF and end\n"
    "  -h, --help     show this help and end\n"
    "  -V, --version  show the version and end\n"
    "  --ports        list COM1 to COM8: each one's device and whether it is there\n"
    "\n"
    "COM port n (1 to 8) is the device named by VEKTNC_COMn, else by the ports file\n"
    "($XDG_CONFIG_HOME/vektnc/ports, lines \"COM1 = /dev/ttyUSB0\"), else /dev/ttyS(n-1).\n"
    "Exit codes: 0 normal end, 1 after /VIEWID and /?, 2 a wrong option, 3 the COM port\n"
    "could not be opened or the ports file cannot be used, 100 or 106 a settings file it\n"
    "cannot use, N an I/O error N; with --adif: 0 every entry written, 1 damaged entries\n"
    "skipped, 4 the log could not be read or the ADIF not written.\n"
    "See vektnc(1).\n";
} // namespace

// The arguments come without the program's name, since --adif is accepted only as the first
// element. The passes run in order of precedence: information options, then --adif, then unknown
// dashes.
CommandLine ParseCommandLine(const std::vector<std::string_view>& arguments) {
    auto refuse = [](std::string_view problem) {
        return CommandLine{CommandLine::Action::Refuse, "vektnc: " + std::string(problem) + "\n" +
                                                            std::string(Usage) +
                                                            "Try 'vektnc --help' for more.\n"};
    };
    // These win wherever they stand, even beside a wrong option, and the leftmost decides: "--bad
    // --ports -h" gives Ports. So "--adif -h" is help, not a file named -h.
    for (const std::string_view argument : arguments) {
        if (argument == "-h" || argument == "--help")
            return {CommandLine::Action::Help, std::string(Usage) + "\n" + std::string(Help)};
        if (argument == "-V" || argument == "--version")
            return {CommandLine::Action::Version,
                    "vektnc " + std::string(ProgramVersion) + " for Linux\n"};
        if (argument == "--ports") return {CommandLine::Action::Ports, {}};
    }
    if (std::find(arguments.begin(), arguments.end(), "--adif") != arguments.end()) {
        // The find above has succeeded, so the list is not empty and front() is valid.
        if (arguments.front() != "--adif" || arguments.size() > 2)
            return refuse("--adif stands alone, with at most the file after it");
        // Returning before the dash check lets the file's name begin with a dash: "--adif -log"
        // gives the file "-log". No file gives an empty string, as an empty argument does.
        return {CommandLine::Action::Adif,
                arguments.size() == 2 ? std::string(arguments[1]) : std::string()};
    }
    // Only a leading dash is refused; slash options and other words pass through unexamined.
    for (const std::string_view argument : arguments) {
        if (argument.starts_with('-'))
            return refuse("unknown option '" + std::string(argument) + "'");
    }
    return {};
}

} // namespace vektnc
