// SPDX-License-Identifier: GPL-2.0-or-later
#include "history/history_search.h"

#include "screen/windows.h"
#include "text/text_case.h"

#include <string>

namespace vektnc {

namespace {
// The row's text in capitals; when the row went on in the next one, padded to the full width
// and followed by as much of the next row as a match starting in this row can reach.
std::string haystack(const HistoryRows& rows, std::size_t index, std::size_t textLength) {
    std::string text;
    rows.appendText(index, text);
    if (rows.continues(index) && index + 1 < rows.count()) {
        text.resize(ScreenColumns, ' ');
        std::string next;
        rows.appendText(index + 1, next);
        text += std::string_view(next).substr(0, textLength - 1);
    }
    return UpperCase(text);
}
} // namespace

std::optional<RowPosition> FindOlder(const HistoryRows& rows, std::string_view text,
                                     RowPosition before) {
    const std::string wanted = UpperCase(text);
    if (wanted.empty()) return std::nullopt;
    for (std::size_t index = std::min(before.row + 1, rows.count()); index-- > 0;) {
        const int last = index == before.row ? before.column - 1 : ScreenColumns - 1;
        if (last < 0) continue;
        const std::size_t at =
            haystack(rows, index, wanted.size()).rfind(wanted, static_cast<std::size_t>(last));
        if (at != std::string::npos) return RowPosition{index, static_cast<int>(at)};
    }
    return std::nullopt;
}

std::optional<RowPosition> FindNewer(const HistoryRows& rows, std::string_view text,
                                     RowPosition after) {
    const std::string wanted = UpperCase(text);
    if (wanted.empty()) return std::nullopt;
    for (std::size_t index = after.row; index < rows.count(); ++index) {
        const std::size_t from =
            index == after.row ? static_cast<std::size_t>(after.column + 1) : 0;
        const std::size_t at = haystack(rows, index, wanted.size()).find(wanted, from);
        if (at != std::string::npos && at < static_cast<std::size_t>(ScreenColumns))
            return RowPosition{index, static_cast<int>(at)};
    }
    return std::nullopt;
}

} // namespace vektnc
