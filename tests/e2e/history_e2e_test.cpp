// SPDX-License-Identifier: GPL-2.0-or-later
// The history of the real vektnc in tmux: traffic that scrolled away, paged back, searched,
// and the live window again, with what came in meanwhile.

#include "end_to_end.h"

#include <cstdio>

namespace vektnc {

namespace {
// "mon 01 ..." to "mon <last> ...", as one burst of monitored lines.
std::string monitorBurst(int last) {
    // The whole burst is one send command, with its quote opened here and closed after the last
    // line.
    std::string event = "send \"";
    for (int n = 1; n <= last; ++n) {
        char line[64];
        // Two digits keep all lines equally long, so the search text below covers the same columns
        // in each. The doubled backslashes leave \r\n as text for the TNC script.
        std::snprintf(line, sizeof line, "mon %02d N0KN>APRS,WIDE2-1: beacon\\r\\n", n);
        event += line;
    }
    return event + "\"";
}

bool rowStarts(const Station& station, int row, const std::string& text) {
    return WaitUntil([&] { return station.row(row).starts_with(text); });
}
} // namespace

TEST_F(EndToEnd, HistoryPagesBackSearchesAndComesBackLive) {
    Station station("history");
    station.writeStandardFiles();
    // Only 35 lines that scrolled off are kept, few enough for the burst of 60 to push out the
    // oldest.
    ASSERT_TRUE(startReady(station, "VEKTNC_SCROLLBACK=35"));
    station.tncEvent(monitorBurst(60));
    ASSERT_TRUE(rowStarts(station, 24, "mon 60")) << station.screen();
    // The live window shows mon 41 to 60 on rows 5 to 24, so 40 lines have scrolled away.
    ASSERT_TRUE(rowStarts(station, 5, "mon 41")) << station.screen();

    station.keys({"PPage"});
    ASSERT_TRUE(rowStarts(station, 25, " History: lines 16-35 of 56")) << station.screen();
    EXPECT_TRUE(station.row(5).starts_with("mon 21"));
    EXPECT_TRUE(station.row(24).starts_with("mon 40"));
    EXPECT_EQ(station.attr(2, 25), 0x1b);

    station.keys({"Home"});
    ASSERT_TRUE(rowStarts(station, 5, "mon 06")) << "35 lines kept\n" << station.screen();
    station.keys({"NPage"});
    // A page is 20 lines: from mon 06 at the top to mon 26.
    ASSERT_TRUE(rowStarts(station, 5, "mon 26")) << station.screen();

    station.keys({"/"});
    ASSERT_TRUE(rowStarts(station, 25, " Find:")) << station.screen();
    // Upper and lower case are mixed on purpose; the search has to find mon 30 N0KN all the same.
    station.keys({"-l", "MON 30 n0kn"});
    station.keys({"Enter"});
    ASSERT_TRUE(rowStarts(station, 25, " History:")) << station.screen();
    // The match is already in view, so the page stays with mon 26 on row 5, and mon 30 is four
    // rows further down.
    const int matchRow = 9;
    ASSERT_TRUE(station.row(matchRow).starts_with("mon 30")) << station.screen();
    EXPECT_EQ(station.attr(1, matchRow), 0x30) << "the match in reverse";
    // The search text has 11 characters: column 11 is the last one marked and column 12 has the
    // normal colour again.
    EXPECT_EQ(station.attr(11, matchRow), 0x30);
    EXPECT_EQ(station.attr(12, matchRow), 0x0b);

    station.tncEvent("send \"after 1\\r\\nafter 2\\r\\n\"");
    ASSERT_TRUE(WaitUntil([&] {
        return station.row(25).find("2 new lines below") != std::string::npos;
    })) << station.screen();
    EXPECT_TRUE(station.row(5).starts_with("mon 26")) << "the view stays";
    EXPECT_TRUE(station.row(matchRow).starts_with("mon 30"));

    station.keys({"Escape"});
    ASSERT_TRUE(rowStarts(station, 23, "after 1")) << station.screen();
    EXPECT_TRUE(station.row(24).starts_with("after 2"));
    // The two new lines have moved the live window on from mon 41 to mon 43.
    EXPECT_TRUE(station.row(5).starts_with("mon 43"));

    station.keys({"M-x"});
    ASSERT_TRUE(station.waitForText("Quit to Dos? [Y/N]")) << station.screen();
    station.keys({"y"});
    EXPECT_TRUE(station.waitForText("EXIT=0")) << station.screen();
}

} // namespace vektnc
