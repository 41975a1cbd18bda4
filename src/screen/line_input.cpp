// SPDX-License-Identifier: GPL-2.0-or-later
#include "screen/line_input.h"

#include "platform/terminal/keys.h"
#include "screen/windows.h"

namespace vektnc {

// Turns single key presses into lines or choices and puts the prompts before them. The prompt
// functions set the colours first and then hand over to the readers; ReadLine echoes in whatever
// colour is then in force, while ReadChoiceKey echoes nothing.
std::string ReadLine(Screen& screen, Keyboard& keys, std::size_t maxLength) {
    std::string line;
    for (;;) {
        const std::uint8_t key = keys.readKey();
        if (key == Key::Extended) {
            // Takes the second code of the extended key, which would otherwise count as a typed
            // character.
            keys.readKey();
            continue;
        }
        if (key == Key::Enter) break;
        if (key == Key::Backspace) {
            if (!line.empty()) {
                line.pop_back();
                screen.write("\b \b");
            }
            continue;
        }
        // A full line drops further characters without an echo; Enter and Backspace were tested
        // above and still work.
        if (key < 32 || line.size() >= maxLength) continue;
        line.push_back(static_cast<char>(key));
        screen.write(key);
    }
    screen.writeLn();
    return line;
}

std::uint8_t ReadChoiceKey(Keyboard& keys, std::string_view choices) {
    for (;;) {
        std::uint8_t key = keys.readKey();
        if (key == Key::Extended) {
            keys.readKey();
            continue;
        }
        // Letters in `choices` must be upper case: a typed 'y' is looked up as 'Y'.
        if (key >= 'a' && key <= 'z') key = static_cast<std::uint8_t>(key - 'a' + 'A');
        if (choices.find(static_cast<char>(key)) != std::string_view::npos) return key;
    }
}

std::string PromptLine(Screen& screen, Keyboard& keys, std::string_view label,
                       std::size_t maxLength, PcColour answerColour) {
    screen.textColor(PcColour::LightCyan);
    screen.write(label);
    screen.textColor(answerColour);
    return ReadLine(screen, keys, maxLength);
}

std::uint8_t PromptChoice(Screen& screen, Keyboard& keys, std::string_view label,
                          std::string_view choices, bool yesNo) {
    screen.textColor(PcColour::LightCyan);
    screen.write(label);
    if (yesNo) WriteYesNoChoice(screen, "] ");
    screen.textColor(PcColour::LightBlue);
    return ReadChoiceKey(keys, choices);
}

} // namespace vektnc
