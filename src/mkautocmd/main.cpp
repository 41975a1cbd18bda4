// SPDX-License-Identifier: GPL-2.0-or-later
// mkautocmd: writes the default autocommand file for the terminal into the current directory.

#include "mkautocmd.h"

#include <cstdio>
#include <string_view>
#include <unistd.h>

namespace {
constexpr const char* Usage = "usage: mkautocmd\n"
                              "Writes the default AutoCmd.Tnc into the current directory.\n";
}

int main(int argc, char** argv) {
    // Whatever the argument, no file is written: --help and -h print the usage to stdout and
    // return 0, anything else prints it to stderr and returns 2.
    if (argc > 1) {
        const std::string_view option = argv[1];
        const bool help = option == "--help" || option == "-h";
        std::fputs(Usage, help ? stdout : stderr);
        return help ? 0 : 2;
    }
    // Colours depend on standard output alone, so they stay when only the input is redirected.
    vektnc::mkautocmd::Console console(stdout,
                                       vektnc::mkautocmd::Console::coloursFor(STDOUT_FILENO));
    return vektnc::mkautocmd::RunMkAutoCmd(console, STDIN_FILENO);
}
