// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// How many rows the history keeps: VEKTNC_SCROLLBACK.

#include <cstddef>
#include <optional>
#include <string>

namespace vektnc {

// The most rows VEKTNC_SCROLLBACK may ask for, ten times the default. A row of monitored
// traffic takes about 70 bytes (10,000 rows 0.7 MB), a row with a colour of its own in every
// cell at most 250: 100,000 of those are 25 MB, which the smallest Raspberry Pi (256 MB) still
// holds beside its system and the terminal's day.
constexpr std::size_t MaxScrollbackRows = 100000;

// The value of VEKTNC_SCROLLBACK: unset or empty, the default; a whole number of rows from 0
// (keeps none) to MaxScrollbackRows; nothing for anything else ("-5", "0x10", "1e20", a number
// past the range).
std::optional<std::size_t> ScrollbackLimit(const char* value);

// What the start says of an environment whose VEKTNC_SCROLLBACK is not one (its name and its
// range, not its text, which may be anything); nothing when it is fine.
std::optional<std::string> ScrollbackRefusal();

// The limit from the environment (the default when ScrollbackRefusal refused it).
std::size_t ScrollbackLimitFromEnvironment();

} // namespace vektnc
