// SPDX-License-Identifier: GPL-2.0-or-later
// The history of the terminal window: rows kept as text and colour runs, given back cell for
// cell; the limit; the memory it takes.

#include "screen/scroll_history.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace vektnc {

namespace {
using Row = std::array<Cell, ScreenColumns>;

// A row of blanks in `fill`, with `text` from column 1 in the attribute of each of its pieces.
struct Piece {
    std::string text;
    std::uint8_t attr;
};
Row makeRow(const std::vector<Piece>& pieces, std::uint8_t fill = 0x07) {
    Row row;
    row.fill(Cell{' ', fill});
    std::size_t column = 0;
    for (const Piece& piece : pieces) {
        for (char c : piece.text) row[column++] = Cell{static_cast<std::uint8_t>(c), piece.attr};
    }
    return row;
}

// The longest a row can be stored: eighty runs of one cell.
Row everyCellItsColour() {
    Row row;
    for (std::size_t column = 0; column < row.size(); ++column)
        row[column] = Cell{'x', static_cast<std::uint8_t>(column % 2 == 0 ? 0x1e : 0x4f)};
    return row;
}

Row drawn(const ScrollHistory& history, std::size_t index) {
    Row row;
    history.draw(index, row.data(), ScreenColumns);
    return row;
}
} // namespace

TEST(ScrollHistory, RowsComeBackCellForCell) {
    struct Case {
        const char* what;
        Row row;
        std::string text;
    };
    const std::string full(ScreenColumns, 'x');
    const std::vector<Case> cases{
        {"plain", makeRow({{"hello", 0x0b}}, 0x0b), "hello"},
        {"coloured", makeRow({{"<CTRL-C>", 0x0f}, {"N0KN>", 0x0e}, {"cq", 0x0d}}, 0x0d),
         "<CTRL-C>N0KN>cq"},
        {"the full width", makeRow({{full.substr(0, 30), 0x0a}, {full.substr(30), 0x1e}}), full},
        {"blanks on blue", makeRow({}, 0x1f), ""},
        {"blanks of another colour after the text", makeRow({{"ab", 0x07}, {"   ", 0x70}}), "ab"},
        {"glyphs of every code", makeRow({{"\x01\x02\x07\x0d\xb0\xdb\xff", 0x0c}}),
         "\x01\x02\x07\x0d\xb0\xdb\xff"},
        {"a colour of its own in every cell", everyCellItsColour(), full},
    };
    // Enough of them to fill several blocks, the longest rows among them.
    constexpr std::size_t Rounds = 100;
    ScrollHistory history;
    for (std::size_t round = 0; round < Rounds; ++round)
        for (const Case& c : cases) history.keep(c.row.data(), ScreenColumns, false);
    ASSERT_EQ(history.size(), Rounds * cases.size());
    for (std::size_t i = 0; i < history.size(); ++i) {
        const Case& c = cases[i % cases.size()];
        ASSERT_EQ(drawn(history, i), c.row) << c.what << ", row " << i;
        ASSERT_EQ(history.text(i), c.text) << c.what << ", row " << i;
    }
}

TEST(ScrollHistory, KeepsWhetherARowWentOnInTheNext) {
    ScrollHistory history;
    const Row row = makeRow({{"abc", 0x07}});
    history.keep(row.data(), ScreenColumns, true);
    history.keep(row.data(), ScreenColumns, false);
    EXPECT_TRUE(history.continues(0));
    EXPECT_FALSE(history.continues(1));
}

TEST(ScrollHistory, TheLimitDropsTheOldestRows) {
    ScrollHistory history;
    history.setLimit(3);
    for (int n = 1; n <= 5; ++n) {
        const Row row = makeRow({{"row " + std::to_string(n), 0x07}});
        history.keep(row.data(), ScreenColumns, false);
    }
    EXPECT_EQ(history.size(), 3u);
    EXPECT_EQ(history.kept(), 5u) << "the dropped rows are counted";
    EXPECT_EQ(history.text(0), "row 3");
    EXPECT_EQ(history.text(2), "row 5");
    history.setLimit(2);
    EXPECT_EQ(history.text(0), "row 4");

    history.setLimit(0);
    history.keep(makeRow({{"more", 0x07}}).data(), ScreenColumns, false);
    EXPECT_EQ(history.size(), 0u);
    EXPECT_EQ(history.memoryBytes(), 0u) << "a history turned off holds no memory";
}

// A long run of traffic through a small history: the blocks of the rows that went are given
// back, and the rows still held are whole.
TEST(ScrollHistory, MemoryStaysWithTheRowsHeldAsTrafficGoesOn) {
    ScrollHistory history;
    history.setLimit(500);
    std::size_t most = 0;
    for (int n = 0; n < 200000; ++n) {
        const std::string text = "N0KN-" + std::to_string(n % 16) + ">APRS,WIDE2-1: line " +
                                 std::to_string(n) +
                                 std::string(static_cast<std::size_t>(n % 40), '.');
        const Row row = makeRow({{text.substr(0, 6), 0x0e}, {text.substr(6), 0x0b}});
        history.keep(row.data(), ScreenColumns, n % 7 == 0);
        most = std::max(most, history.memoryBytes());
    }
    EXPECT_EQ(history.size(), 500u);
    EXPECT_LE(most, 100u * 1024) << "500 rows of about 60 bytes";
    EXPECT_EQ(history.text(0).substr(0, 33), "N0KN-12>APRS,WIDE2-1: line 199500");
    EXPECT_EQ(history.text(499).substr(0, 33), "N0KN-15>APRS,WIDE2-1: line 199999");
    EXPECT_EQ(drawn(history, 0)[6].attr, 0x0b);
    EXPECT_EQ(drawn(history, 0)[5].attr, 0x0e);
}

// A full history of monitored traffic: rows of about 60 characters in two or three colours.
TEST(ScrollHistory, TenThousandMonitoredRowsFitInOneAndAHalfMegabytes) {
    ScrollHistory history;
    for (int n = 0; n < 20000; ++n) {
        const std::string call = "KB0NYK-" + std::to_string(n % 10);
        const std::string head = call + ">APRS,WIDE1-1,WIDE2-1:";
        const std::string body = "!3902.15N/09434.71W- line " + std::to_string(n);
        std::vector<Piece> pieces{{call, 0x0e}, {head.substr(call.size()), 0x0b}, {body, 0x0b}};
        if (n % 2 == 0) pieces.back().attr = 0x0a;
        const Row row = makeRow(pieces, 0x0b);
        history.keep(row.data(), ScreenColumns, false);
    }
    EXPECT_EQ(history.size(), ScrollHistory::DefaultLimit);
    EXPECT_LE(history.memoryBytes(), 1536u * 1024);
}

TEST(ScrollHistory, ACopyHoldsRowsOfItsOwn) {
    ScrollHistory history;
    history.keep(makeRow({{"first", 0x07}}).data(), ScreenColumns, false);
    const ScrollHistory copy = history;
    history.setLimit(1);
    history.keep(makeRow({{"second", 0x07}}).data(), ScreenColumns, false);
    ASSERT_EQ(copy.size(), 1u);
    EXPECT_EQ(copy.text(0), "first");
    EXPECT_EQ(history.text(0), "second");
}

} // namespace vektnc
