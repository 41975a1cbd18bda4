#pragma once
// International Morse code, keyed with the Dit and Dah cues.

#include <string_view>

namespace vektnc {

class Context;

// The call sign keyed by the title box and by the station-found notice.
inline constexpr std::string_view TitleCallSign = "KORVAN";

// The letter's code as dots and dashes ("-.-" for K); empty for a character without one.
// Letters are taken in either case.
std::string_view morseCode(char letter);
// Keys the letter: a Dit for each dot, a Dah for each dash, no gap after the letter.
void KeyMorseLetter(Context& ctx, char letter);

} // namespace vektnc
