/*
 * Turns a text into a row limit, falling back to the default unless the whole text is a decimal
 * number that fits size_t.
 */
#include "history/scrollback_limit.h"

#include "screen/scroll_history.h"

#include <charconv>
#include <cstdlib>
#include <cstring>

namespace vektnc {

std::size_t ScrollbackLimit(const char* value) {
    if (value == nullptr) return ScrollHistory::DefaultLimit;
    const char* end = value + std::strlen(value);
    std::size_t rows = 0;
    const std::from_chars_result read = std::from_chars(value, end, rows);
    // The end check refuses "500x", where from_chars reads 500 and stops at the x.
    if (read.ec != std::errc{} || read.ptr != end) return ScrollHistory::DefaultLimit;
    return rows;
}

std::size_t ScrollbackLimitFromEnvironment() {
    return ScrollbackLimit(std::getenv("VEKTNC_SCROLLBACK"));
}

} // namespace vektnc
