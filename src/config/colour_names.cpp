#include "config/colour_names.h"

#include <array>
#include <utility>

std::uint8_t ColourFromName(std::string_view name, std::uint8_t fallback) {
    static constexpr std::array<std::pair<std::string_view, std::uint8_t>, 15> Names{{
        {"DARKBLUE", 1},
        {"DARKGREEN", 2},
        {"DARKCYAN", 3},
        {"DARKRED", 4},
        {"DARKMAGENTA", 5},
        {"DARKYELLOW", 6},
        {"GREY", 7},
        {"DARKGREY", 8},
        {"LIGHTBLUE", 9},
        {"LIGHTGREEN", 10},
        {"LIGHTCYAN", 11},
        {"LIGHTRED", 12},
        {"LIGHTMAGENTA", 13},
        {"LIGHTYELLOW", 14},
        {"WHITE", 15},
    }};
    for (const auto& [known, colour] : Names) {
        if (known == name) return colour;
    }
    return fallback;
}
