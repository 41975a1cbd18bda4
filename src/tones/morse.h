// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// International Morse code, keyed with the Dit and Dah cues.

#include <string_view>

namespace vektnc {

class Context;

// The call sign keyed by the title box and by the station-found notice.
inline constexpr std::string_view TitleCallSign = "KORVAN";

// Keys the letter: a Dit for each dot, a Dah for each dash, no gap after the letter.
void KeyMorseLetter(Context& ctx, char letter);

} // namespace vektnc
