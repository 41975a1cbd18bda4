#pragma once

#include <cstdint>
#include <string_view>

// The colour number of an upper-case colour name, or `fallback` for any other text.
std::uint8_t ColourFromName(std::string_view name, std::uint8_t fallback);
