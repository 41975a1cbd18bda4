// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Autocmd.Tnc: a marker line, ten begin commands, a marker line, ten end commands.

#include "text/text.h"

#include <array>
#include <string_view>

namespace vektnc {

class Context;

inline constexpr const char* AutoCommandFileName = "Autocmd.Tnc";
inline constexpr std::string_view AutoCommandMarker =
    "*** Place All Your ENDING Auto Commands After This Line ***  (Max 10)";

enum class Pacing { Paced, Unpaced };

// Fills ctx.autoCommands from the file; when there is none, runs DefineAutoCommands, which
// ends the program; a file that is there and cannot be opened ends it with the file error.
void LoadAutoCommands(Context& ctx);
// Fills ctx.autoCommands from the file, with the loading notices when `check`: 0, or the error
// number (nothing changed) when the file cannot be opened.
int ReadAutoCommands(Context& ctx, bool check);
// Ctrl-C, CR, then each command and CR (paced: 200 ms after each; unpaced: 200 ms at the end).
void SendAutoCommands(Context& ctx, const std::array<Text255, 10>& commands, Pacing pacing);
[[noreturn]] void DefineAutoCommands(Context& ctx);
// The mini menu's "Initialization Commands": Begin or End sent on demand.
void ChooseInitCommands(Context& ctx);

} // namespace vektnc
