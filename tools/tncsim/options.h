// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The simulator's command line.

#include <cstdint>
#include <optional>
#include <string>

namespace vektnc::tncsim {

struct SimOptions {
    std::string link;    // a symbolic link to the line's device
    std::string record;  // where every received byte is written with its time
    std::string script;  // events to run
    std::string control; // a FIFO that takes events while the simulator runs
    std::string channel; // a UNIX socket path shared with other simulators
    std::string call = "N0CALL";
    bool stations = true;
    bool kpc2 = false;
    int baud = 0; // 0: no pace
    int pactimeMs = 1000;
    std::uint32_t seed = 1;
    int retryMs = 4000;
    bool help = false;
    bool version = false;
};

// Nothing, with the reason in `error`, for a command line that cannot be used.
std::optional<SimOptions> ParseOptions(int argc, char** argv, std::string& error);
extern const char* const HelpText;
// What --version prints: the program and the project's version.
std::string VersionText();

} // namespace vektnc::tncsim
