// SPDX-License-Identifier: GPL-2.0-or-later
#include "history/scrollback_limit.h"

#include "screen/scroll_history.h"

#include <charconv>
#include <cstdlib>
#include <cstring>

namespace vektnc {

namespace {
// Turns the environment setting into a row limit: ScrollbackRefusal gives a message for a bad
// value, while ScrollbackLimitFromEnvironment falls back to the default without one. Both parse
// through ScrollbackLimit, so they agree on what is valid.
constexpr const char* VariableName = "VEKTNC_SCROLLBACK";
} // namespace

std::optional<std::size_t> ScrollbackLimit(const char* value) {
    if (value == nullptr || *value == '\0') return ScrollHistory::DefaultLimit;
    const char* end = value + std::strlen(value);
    std::size_t rows = 0;
    const std::from_chars_result read = std::from_chars(value, end, rows);
    // The whole text must be used up: 0x10 reads as 0 and stops at the x. A number too large for
    // size_t is reported in ec.
    if (read.ec != std::errc{} || read.ptr != end || rows > MaxScrollbackRows) return std::nullopt;
    return rows;
}

std::optional<std::string> ScrollbackRefusal() {
    // This tests for a value being there, so a limit of 0 is accepted.
    if (ScrollbackLimit(std::getenv(VariableName))) return std::nullopt;
    return std::string(VariableName) + " must be a whole number of rows from 0 to " +
           std::to_string(MaxScrollbackRows) +
           " (unset: " + std::to_string(ScrollHistory::DefaultLimit) + ")";
}

std::size_t ScrollbackLimitFromEnvironment() {
    return ScrollbackLimit(std::getenv(VariableName)).value_or(ScrollHistory::DefaultLimit);
}

} // namespace vektnc
