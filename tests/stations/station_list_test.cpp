// SPDX-License-Identifier: GPL-2.0-or-later
// The "/VIEWID" listing of STATION.DAT.

#include "station_bytes.h"
#include "stations/station_list.h"
#include "terminal_fixture.h"

#include <cerrno>
#include <filesystem>

namespace vektnc {

namespace {
using StationList = TerminalFixture;
} // namespace

// The list is written to lower-case station.dat and still found. Three whole records fill rows 1
// to 3. The trailing "partial" is shorter than a record, so row 4 stays blank with the cursor on
// it.
TEST_F(StationList, EachCallsignPaddedToNineThenTheName) {
    writeFile("station.dat", StationBytes("Hiram", "W1AW", '?') +
                                 StationBytes("Nine", "KB1XYZ-10") + StationBytes("", "K1ABC") +
                                 "partial");
    ListStations(ctx);
    EXPECT_EQ(rowText(1, 1, 15), "W1AW     Hiram ");
    EXPECT_EQ(rowText(2, 1, 14), "KB1XYZ-10Nine ");
    EXPECT_EQ(rowText(3, 1, 10), "K1ABC     ");
    EXPECT_EQ(rowText(4), std::string(80, ' '));
    EXPECT_EQ(ctx.screen.whereY(), 4);
}

TEST_F(StationList, WithoutTheFile) {
    ListStations(ctx);
    EXPECT_EQ(rowText(1, 1, 32), "STATION.DAT file doesn't exist! ");
    EXPECT_EQ(ctx.screen.whereY(), 2);
}

// A directory of that name exists but cannot be read as a file. EXPECT_EXIT runs the call in a
// child process, so the exit, whose status is the error number, does not end the test run.
TEST_F(StationList, AFileThatIsThereAndCannotBeReadIsFatalNamingIt) {
    std::filesystem::create_directory("STATION.DAT");
    EXPECT_EXIT(ListStations(ctx), ::testing::ExitedWithCode(EISDIR),
                "I/O error 21: STATION.DAT: Is a directory");
}

} // namespace vektnc
