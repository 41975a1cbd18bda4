// SPDX-License-Identifier: GPL-2.0-or-later
#include "tones/morse.h"

#include "tones/tones.h"

#include <array>

namespace vektnc {

namespace {
constexpr std::array<std::string_view, 26> LetterCodes{
    ".-",   "-...", "-.-.", "-..",  ".",   "..-.", "--.",  "....", "..",
    ".---", "-.-",  ".-..", "--",   "-.",  "---",  ".--.", "--.-", ".-.",
    "...",  "-",    "..-",  "...-", ".--", "-..-", "-.--", "--.."};
constexpr std::array<std::string_view, 10> DigitCodes{"-----", ".----", "..---", "...--", "....-",
                                                      ".....", "-....", "--...", "---..", "----."};
// The letter's code as dots and dashes ("-.-" for K); empty for a character without one.
// Letters are taken in either case.
std::string_view morseCode(char letter) {
    if (letter >= 'a' && letter <= 'z') return LetterCodes[static_cast<std::size_t>(letter - 'a')];
    if (letter >= 'A' && letter <= 'Z') return LetterCodes[static_cast<std::size_t>(letter - 'A')];
    if (letter >= '0' && letter <= '9') return DigitCodes[static_cast<std::size_t>(letter - '0')];
    return {};
}

} // namespace

void KeyMorseLetter(Context& ctx, char letter) {
    for (char element : morseCode(letter)) {
        if (element == '.') {
            Dit(ctx);
        } else {
            Dah(ctx);
        }
    }
}

} // namespace vektnc
