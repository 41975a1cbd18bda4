// SPDX-License-Identifier: GPL-2.0-or-later
// VEKTNC.DIR: the list in its pop-up, the digit chosen, the buffer kept between uses.

#include "platform/terminal/keys.h"
#include "tnc/connects_directory.h"
#include "tnc_fixture.h"

namespace vektnc {

namespace {
// Presses keys in the connects pop-up and checks the connect command sent, the last picture
// painted and the restored window. The file is read twice for a choice: once to list up to ten
// entries and again to fetch the chosen line. Both readings go through a buffer in the context
// that outlives the call, and with an empty file the digit 0 sends what that buffer still holds.
// Several tests therefore depend on the order of their calls.
class Directory : public TncFixture {
protected:
    // What the directory sends for the keys.
    std::string choose(const std::string& keyPresses) {
        serial.clearSent();
        // The keys fall due 100 ms later, so the pop-up is already waiting when they arrive.
        keys.at(clock.now() + 100).type(keyPresses);
        ConnectsDirectory(ctx);
        // A key left over would mean the pop-up closed too early, and it would leak into the next
        // call.
        EXPECT_EQ(keys.remaining(), 0u) << keyPresses;
        return serial.sentBytes();
    }
    static std::vector<std::string> numbered(int count) {
        std::vector<std::string> lines;
        for (int i = 1; i <= count; ++i) lines.push_back("CALL" + std::to_string(i));
        return lines;
    }
};
} // namespace

TEST_F(Directory, TwelveLinesListTheFirstTenAndZeroChoosesTheTenth) {
    writeFile("vektnc.dir", DosLines(numbered(12)));
    // Window coordinates: row 4 of a window whose top is screen row 5 is screen row 8, the row
    // expected once the pop-up has closed.
    ctx.screen.gotoXY(9, 4);
    EXPECT_EQ(choose("0"), "C CALL10\r");
    // The bytes are code page 437 box characters. The string index counts from 0 and the attribute
    // column from 1, so index 20 of a row and column 21 are the same cell.
    EXPECT_EQ(paintedRow(5).substr(19, 16), std::string("\xd6").append(14, '\xc4') + "\xb7");
    EXPECT_EQ(paintedRow(6).substr(20, 14), "-= Connects =-");
    EXPECT_EQ(paintedAttr(21, 6), 0x0b);
    EXPECT_EQ(paintedAttr(24, 6), 0x0e);
    EXPECT_EQ(paintedAttr(33, 6), 0x0b);
    // The heading is 14 characters in a 14-column interior. The cursor wraps by itself and the
    // line end then moves it once more, which leaves row 7 blank.
    EXPECT_EQ(paintedRow(7).substr(20, 14), std::string(14, ' ')) << "the heading wraps";
    EXPECT_EQ(paintedRow(8).substr(20, 14), " 1. CALL1     ");
    EXPECT_EQ(paintedAttr(22, 8), 0x0e) << "number in yellow";
    EXPECT_EQ(paintedAttr(25, 8), 0x0f) << "text in white";
    EXPECT_EQ(paintedRow(16).substr(20, 14), " 9. CALL9     ");
    EXPECT_EQ(paintedRow(17).substr(20, 14), " 0. CALL10    ") << "no scroll after the tenth";
    EXPECT_EQ(paintedRow(18).substr(19, 16), std::string("\xd3").append(14, '\xc4') + "\xbd");
    expectPopupClosed(9, 8);
    for (int d = 1; d <= 9; ++d) {
        EXPECT_EQ(choose(std::to_string(d)), "C CALL" + std::to_string(d) + "\r");
    }
}

// Listing three lines leaves CALL3 in the buffer, and 0 sends the buffer. Choosing 7 runs past the
// end and leaves the target empty, but the next call lists the file again and so restores CALL3
// for 0.
TEST_F(Directory, ThreeLines) {
    writeFile("VEKTNC.DIR", DosLines(numbered(3)));
    EXPECT_EQ(choose("0"), "C CALL3\r") << "0 is the entry listed last";
    EXPECT_EQ(paintedRow(11).substr(20, 14), std::string(14, ' '));
    EXPECT_EQ(choose("7"), "C \r") << "past the end of the file the target is empty";
    EXPECT_EQ(choose("0"), "C CALL3\r") << "the listing read the third line again";
    EXPECT_EQ(choose("xq\x01"
                     "\r"),
              "")
        << "other keys are ignored; Enter sends nothing";
    keys.at(clock.now() + 100).extended(Scan::F1);
    EXPECT_EQ(choose("\x1b"), "");
    expectPopupClosed(1, 5);
}

// The steps build on each other. Choosing 1 reads only as far as N0KN, although the listing before
// it had ended on KB0NYK-2. With the file then emptied, nothing replaces that text and 0 sends it.
TEST_F(Directory, AnEmptyFileLeavesZeroWithTheLineReadLast) {
    writeFile("VEKTNC.DIR", "");
    EXPECT_EQ(choose("0"), "C \r") << "nothing read yet in this run";
    writeFile("VEKTNC.DIR", DosLines({"N0KN", "KB0NYK-2"}));
    EXPECT_EQ(choose("1"), "C N0KN\r");
    writeFile("VEKTNC.DIR", "");
    EXPECT_EQ(choose("0"), "C N0KN\r") << "the selection read line 1 last";
}

TEST_F(Directory, LongEntriesContinueOnTheNextRow) {
    writeFile("VEKTNC.DIR", DosLines({"KB0NYK-2 VIA W0XI", "N0KN"}));
    EXPECT_EQ(choose("1"), "C KB0NYK-2 VIA W0XI\r");
    // The label takes 4 of the 14 columns, so 10 characters of the entry fit and the remaining 7
    // go to the next row. The second entry then starts on row 10 instead of row 9.
    EXPECT_EQ(paintedRow(8).substr(20, 14), " 1. KB0NYK-2 V");
    EXPECT_EQ(paintedRow(9).substr(20, 14), "IA W0XI       ");
    EXPECT_EQ(paintedRow(10).substr(20, 14), " 2. N0KN      ");
    writeFile("VEKTNC.DIR", DosLines({std::string(300, 'Z'), "N0KN"}));
    EXPECT_EQ(choose("1"), "C " + std::string(255, 'Z') + "\r") << "a line gives its first 255";
}

TEST_F(Directory, TheFileIsReadAgainForTheChoice) {
    writeFile("VEKTNC.DIR", DosLines({"OLD1", "OLD2"}));
    // The file is replaced after the list is painted and before the digit is read. The screen
    // still shows OLD2 while NEW2 is sent.
    keys.at(clock.now() + 100).then([] { writeFile("VEKTNC.DIR", DosLines({"NEW1", "NEW2"})); });
    EXPECT_EQ(choose("2"), "C NEW2\r");
    EXPECT_EQ(paintedRow(9).substr(20, 8), " 2. OLD2");
}

TEST_F(Directory, AMissingFileIsToldAndNothingIsSent) {
    // A leftover target must not be sent when the file is missing.
    ctx.state.directoryBuffer = "N0KN";
    ctx.screen.gotoXY(3, 2);
    // The key is due at 5000 ms, after the 3000 ms notice has gone, so it has to be still in the
    // queue afterwards.
    keys.at(clock.now() + 5000).type("1");
    const std::int64_t start = clock.now();
    ConnectsDirectory(ctx);
    EXPECT_EQ(serial.sentBytes(), "");
    EXPECT_EQ(clock.now() - start, 3000);
    EXPECT_EQ(keys.remaining(), 1u) << "no key is taken";
    EXPECT_EQ(paintedRow(6).substr(20, 14), " VEKTNC.DIR   ");
    EXPECT_EQ(paintedRow(7).substr(20, 14), " not found    ");
    EXPECT_EQ(paintedAttr(22, 6), 0x0c);
    expectPopupClosed(3, 6);
    EXPECT_EQ(rowText(6, 20, 35), std::string(16, ' ')) << "the screen is restored";
}

} // namespace vektnc
