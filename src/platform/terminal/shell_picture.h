// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A last picture as text for the user's normal screen, where it stays after the program has
// ended: its rows down to the last one with something on it, each without its blank end, in
// colour, and every row ending in the terminal's default rendition.

#include "platform/terminal/cell.h"
#include "platform/terminal/terminal_caps.h"

#include <string>

namespace vektnc {

std::string ShellPictureText(const ScreenPicture& picture, const TerminalCaps& caps);

} // namespace vektnc
