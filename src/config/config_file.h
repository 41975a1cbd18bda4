// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// VEKTNC.CFG: eleven lines, each ended by CR LF, in the order of the fields of TerminalConfig.

#include "state/terminal_config.h"

#include <optional>
#include <string>

namespace vektnc {

class Context;
class DosTextReader;

inline constexpr const char* ConfigFileName = "VEKTNC.CFG";

// Fills ctx.config from the file, or runs the first-run dialogue when there is none; a file
// that is there and cannot be read ends the program, naming it.
void LoadTerminalConfig(Context& ctx);
void FirstRunSetup(Context& ctx);

// Why a settings file cannot be used: the program ends with this code and message.
struct ConfigFileError {
    int exitCode;
    std::string message;
};

// Reads the eleven lines into `config` and derives its other fields; the fault of the first
// line that cannot be used, if any (the record is then incomplete).
std::optional<ConfigFileError> ReadConfigFile(DosTextReader& file, TerminalConfig& config);

// The eleven lines as the file stores them.
std::string ConfigFileText(const TerminalConfig& config);

} // namespace vektnc
