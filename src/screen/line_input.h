// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Reading a line from the keyboard in the active window: typed characters are echoed in the
// current colour, Backspace takes the last one back, Enter ends the line and moves the cursor
// to the next line. Extended keys are ignored.

#include "platform/terminal/keyboard.h"
#include "screen/pc_colour.h"
#include "screen/screen.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vektnc {

std::string ReadLine(Screen& screen, Keyboard& keys, std::size_t maxLength = 255);

// Reads keys, letters raised to upper case, until one is among `choices`; extended keys are
// ignored. Returns that key.
std::uint8_t ReadChoiceKey(Keyboard& keys, std::string_view choices);

// A prompt: `label` in light cyan, then the line typed after it in `answerColour`.
std::string PromptLine(Screen& screen, Keyboard& keys, std::string_view label,
                       std::size_t maxLength = 255, PcColour answerColour = PcColour::LightBlue);
// A prompt for one key among `choices`: `label` in light cyan (and "[Y/N] " after it when
// `yesNo`), the key to come in light blue.
std::uint8_t PromptChoice(Screen& screen, Keyboard& keys, std::string_view label,
                          std::string_view choices, bool yesNo = false);

} // namespace vektnc
