#pragma once
// Reading a line from the keyboard in the active window: typed characters are echoed in the
// current colour, Backspace takes the last one back, Enter ends the line and moves the cursor
// to the next line. Extended keys are ignored.

#include "platform/terminal/keyboard.h"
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

} // namespace vektnc
