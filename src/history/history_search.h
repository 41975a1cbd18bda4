// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Finding a text in the history's rows without regard to case (the letters a-z are their
// capitals). A match may start near the end of a row that the window wrapped and end in the
// next one.

#include "history/history_rows.h"

#include <cstddef>
#include <optional>
#include <string_view>

namespace vektnc {

struct RowPosition {
    std::size_t row = 0;
    int column = 0; // 0-based
};

// The nearest match that starts before `before` (a row past the last stands for the end).
std::optional<RowPosition> FindOlder(const HistoryRows& rows, std::string_view text,
                                     RowPosition before);
// The nearest match that starts after `after` (column -1 takes the row's first column too).
std::optional<RowPosition> FindNewer(const HistoryRows& rows, std::string_view text,
                                     RowPosition after);

} // namespace vektnc
