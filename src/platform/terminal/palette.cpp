// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/terminal/palette.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace vektnc {

namespace {
// Intensities run from 0 to 63; eightBit() scales them to 0 to 255.
struct Dac {
    int red, green, blue;
};

// The colour registers of VGA text mode, PC colour order.
constexpr std::array<Dac, 16> StandardPalette{{
    {0, 0, 0},
    {0, 0, 42},
    {0, 42, 0},
    {0, 42, 42},
    {42, 0, 0},
    {42, 0, 42},
    {42, 21, 0},
    {42, 42, 42},
    {21, 21, 21},
    {21, 21, 63},
    {21, 63, 21},
    {21, 63, 63},
    {63, 21, 21},
    {63, 21, 63},
    {63, 63, 21},
    {63, 63, 63},
}};

std::uint8_t eightBit(int intensity, int fade) {
    // Stopping at 0 keeps a large fade from wrapping round to a bright value in the unsigned
    // result.
    const int left = std::max(intensity - fade, 0);
    // Adding 31, half the divisor, rounds to the nearest: 21 gives 85, 42 gives 170 and 63 gives
    // 255.
    return static_cast<std::uint8_t>((left * 255 + 31) / 63);
}

void appendColour(std::string& out, int selector, const Rgb& rgb) {
    out += ';';
    out += std::to_string(selector);
    out += ";2;";
    out += std::to_string(rgb.red);
    out += ';';
    out += std::to_string(rgb.green);
    out += ';';
    out += std::to_string(rgb.blue);
}
} // namespace

Rgb FadedColour(int colour, int fade) {
    const Dac& dac = StandardPalette[static_cast<std::size_t>(colour & 0x0F)];
    return {eightBit(dac.red, fade), eightBit(dac.green, fade), eightBit(dac.blue, fade)};
}

void AppendFadedRendition(std::string& out, std::uint8_t attr, int fade) {
    // The sequence stays open until the final 'm', and each later part brings its own leading
    // semicolon. Attribute 0x1E without fade gives 0;38;2;255;255;85;48;2;0;0;170 between ESC[ and
    // m.
    out += "\x1b[0";
    if ((attr & 0x80) != 0) out += ";5";
    appendColour(out, 38, FadedColour(attr & 0x0F, fade));
    appendColour(out, 48, FadedColour((attr >> 4) & 0x07, fade));
    out += 'm';
}

std::uint8_t FadedAttribute(std::uint8_t attr, int fade) {
    const auto gone = [fade](int colour) { return FadedColour(colour, fade) == Rgb{}; };
    std::uint8_t faded = attr;
    // Each mask clears one colour and keeps the blink bit. With a fade of 42, 0x1E becomes 0x0E:
    // the blue background has run out, while yellow still has 21 left in red and green.
    if (gone(attr & 0x0F)) faded &= 0xF0;
    if (gone((attr >> 4) & 0x07)) faded &= 0x8F;
    return faded;
}

bool TakesDirectColour(const char* colorterm) {
    if (colorterm == nullptr) return false;
    const std::string_view value(colorterm);
    // The match is exact and case-sensitive; any other value means no direct colour.
    return value == "truecolor" || value == "24bit";
}

} // namespace vektnc
