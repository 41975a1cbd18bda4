#pragma once
// VEKTNC.CFG: eleven lines, each ended by CR LF, in the order of the fields of TerminalConfig.

#include "state/terminal_config.h"

#include <string>

namespace vektnc {

class Context;

inline constexpr const char* ConfigFileName = "VEKTNC.CFG";

// Fills ctx.config from the file, or runs the first-run dialogue when it cannot be opened.
void LoadTerminalConfig(Context& ctx);
void FirstRunSetup(Context& ctx);

// The eleven lines as the file stores them.
std::string configFileText(const TerminalConfig& config);
// Sets the derived fields from the stored ones, with the replacements for unknown values.
void deriveConfigFields(TerminalConfig& config);

} // namespace vektnc
