#pragma once
// The blanker's two moving displays and its random numbers (private to present/).

#include "screen/display_mode.h"

#include <random>
#include <string_view>

namespace vektnc {

class Context;

constexpr std::string_view BlankerText = "KORVAN TNC Packet Terminal";

// A generator seeded from the time of day.
std::minstd_rand ClockSeededRandom(Context& ctx);
// A number from `low` to `high`.
int DrawNumber(std::minstd_rand& random, int low, int high);

// The text running diagonally over the whole screen and bouncing off its edges, a frame every
// 300 ms, until a key is waiting.
void BounceAnimation(Context& ctx, std::string_view text, DisplayMode mode);
// The text typed at a random place and erased again, a character every 100 ms; a waiting key is
// noticed after each whole cycle.
void TypewriterAnimation(Context& ctx, std::string_view text, DisplayMode mode);

} // namespace vektnc
