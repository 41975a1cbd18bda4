#pragma once
// The server's command line and the places it uses by default.

#include <optional>
#include <string>
#include <vector>

namespace vektnc::samapi {

struct Options {
    enum class Command { Help, Version, Serve, Import } command = Command::Help;
    std::string db;                  // the callbook file
    std::optional<int> multiplex;    // from --mux; else the SAMAPI variable's
    std::vector<std::string> inputs; // what import reads
};

// Nothing, with the reason in `error`, for a command line that cannot be used.
std::optional<Options> ParseOptions(int argc, char** argv, std::string& error);

extern const char* const HelpText;
// What --version prints: the program and the project's version.
std::string VersionText();

} // namespace vektnc::samapi
