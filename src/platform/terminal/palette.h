// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The sixteen text colours as the VGA colour registers hold them in text mode (6-bit
// intensities), and how a faded palette is painted: in 24-bit colour where the terminal takes
// it, else by colours going black as their intensities run out.

#include <cstdint>
#include <string>

namespace vektnc {

struct Rgb {
    std::uint8_t red = 0, green = 0, blue = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// PC colour `colour` (0-15) with every intensity lowered by `fade` steps, never below 0, in
// 8-bit intensities.
Rgb FadedColour(int colour, int fade);

// Appends the SGR sequence that sets attribute `attr` (foreground, background, blink) in the
// 24-bit colours of the palette faded by `fade`, from a reset.
void AppendFadedRendition(std::string& out, std::uint8_t attr, int fade);

// Attribute `attr` with each colour whose intensities have all run out made black: how a
// terminal of 16 colours shows the faded palette.
std::uint8_t FadedAttribute(std::uint8_t attr, int fade);

// Whether the terminal takes 24-bit colour, from the COLORTERM variable's value (null when
// unset) as terminals set it.
bool TakesDirectColour(const char* colorterm);

} // namespace vektnc
