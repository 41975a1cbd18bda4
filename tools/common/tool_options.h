// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// What the command lines of the tools (tncsim, samapi) share: --help and --version beside their
// own long options, getopt_long started afresh at every parse, and its faults named as the user
// wrote the option.

#include <array>
#include <cstddef>
#include <getopt.h>
#include <string>
#include <string_view>

namespace vektnc::tools {

// The short options of every tool: -h and -V, and ':' to tell a missing value from an unknown
// option.
constexpr const char* ShortOptions = ":hV";

// A tool's long options, then --help, --version and the end of the table.
template <std::size_t N>
constexpr std::array<option, N + 3> WithHelpAndVersion(const option (&own)[N]) {
    std::array<option, N + 3> all{};
    for (std::size_t i = 0; i < N; ++i) all[i] = own[i];
    all[N] = {"help", no_argument, nullptr, 'h'};
    all[N + 1] = {"version", no_argument, nullptr, 'V'};
    all[N + 2] = {nullptr, 0, nullptr, 0};
    return all;
}

// Makes the next getopt_long start at the first argument, its messages left to the tool.
void RestartOptions();

// The option getopt_long returned last, as the user wrote it, for a message: "--db" of "--db=x",
// of "--db x" or of "--d". `args` are the arguments getopt_long was given.
std::string OptionAsWritten(char* const* args);

// What getopt_long's ':' or '?' stands for: "--db needs a value", "unknown option '-x'",
// "unknown option '--bogus'" or "--help takes no value", an unknown option between `quote`s.
std::string OptionFault(int result, char* const* args, std::string_view quote);

// What --version prints: the program and the project's version.
std::string VersionText(std::string_view program);

} // namespace vektnc::tools
