// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The server's command line and the places it uses by default.

#include <optional>
#include <string>
#include <vector>

namespace vektnc::samapi {

struct Options {
    enum class Command { Help, Version, Serve, Import, Update, Fetch } command = Command::Help;
    std::string db;                  // the callbook file
    std::optional<int> multiplex;    // from --mux; else the SAMAPI variable's
    std::vector<std::string> inputs; // what import and update read
    bool force = false;              // update: a day older than the callbook's data too
    std::string baseUrl;             // fetch: where the FCC's files are
    std::string cache;               // fetch: the folder the downloads are kept in
};

// Nothing, with the reason in `error`, for a command line that cannot be used.
std::optional<Options> ParseOptions(int argc, char** argv, std::string& error);

extern const char* const HelpText;
// Where fetch downloads from unless told: the FCC's public ULS files, the weekly one under
// complete/, the daily ones under daily/.
extern const char* const FccBaseUrl;
// What --version prints: the program and the project's version.
std::string VersionText();

} // namespace vektnc::samapi
