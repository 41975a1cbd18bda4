#pragma once
// How many rows the history keeps: VEKTNC_SCROLLBACK.

#include <cstddef>

namespace vektnc {

// The value of VEKTNC_SCROLLBACK: a number of rows (0 keeps none); unset, empty or not a
// number, the default.
std::size_t ScrollbackLimit(const char* value);
// The limit from the environment.
std::size_t ScrollbackLimitFromEnvironment();

} // namespace vektnc
