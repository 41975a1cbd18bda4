// SPDX-License-Identifier: GPL-2.0-or-later
// The file picker: its order, steps, scrolling, type-ahead search, frame and title, and the
// layout rules.

#include "picker/picker.h"
#include "platform/terminal/keys.h"
#include "screen/windows.h"
#include "terminal_fixture.h"

#include <filesystem>

namespace vektnc {

namespace {
// Drives PickFile with keys scripted in advance and judges it by its result, the screen and the
// tones played. The usual test creates files, sets the layout, queues keys and look() calls, and
// then calls pick(). The queued looks run while the picker takes its keys, so `seen` and the
// copied rows are filled only once pick() has returned. The last test needs no screen and checks
// SetPickerLayout alone.
struct Highlight {
    std::string name;
    int column = 0, row = 0; // of the ► mark
    friend bool operator==(const Highlight&, const Highlight&) = default;
};

class Picker : public TerminalFixture {
protected:
    void files(std::initializer_list<std::string> names) {
        for (const std::string& name : names) writeFile(name, "x");
    }
    // Files NAME00.TXT, NAME01.TXT, ...
    void numberedFiles(int count) {
        // Two digits keep name order equal to number order: F09 comes before F10.
        for (int i = 0; i < count; ++i)
            writeFile(std::string("F").append(TwoDigits(static_cast<unsigned>(i))) + ".TXT", "x");
    }
    // 112 is the highlight's attribute and 31 that of the other names. A failed ASSERT_TRUE leaves
    // only this helper; the test itself goes on with the layout it had before.
    void layout(int row, int column, int height, int columns, int style = 1) {
        ASSERT_TRUE(
            SetPickerLayout(ctx.pickerLayout, row, column, height, columns, 112, 31, style));
    }
    // The script must already hold a key that ends the picker, such as Esc or Enter.
    PickResult pick(std::string_view title = "Pick one") {
        ctx.screen.setWindow(1, 1, ScreenColumns, 24);
        return PickFile(ctx, title, "*.*", 0);
    }
    // The highlighted entry as the screen shows it.
    Highlight highlighted() const {
        for (int row = 1; row <= 25; ++row) {
            for (int column = 1; column <= ScreenColumns; ++column) {
                // Codes 16 and 17 stand directly before and after the highlighted name, so the
                // text between them is the name as displayed, including the cut mark of a long
                // one.
                if (ctx.screen.at(column, row).ch != 16) continue;
                std::string name;
                for (int c = column + 1; c <= ScreenColumns && ctx.screen.at(c, row).ch != 17; ++c)
                    name.push_back(static_cast<char>(ctx.screen.at(c, row).ch));
                return {name, column, row};
            }
        }
        // No mark on the screen gives an empty name at 0, 0, which then fails the comparison in
        // the test.
        return {};
    }
    // After the keys scripted so far: the highlight is recorded in `seen`.
    void look() {
        keys.then([this] { seen.push_back(highlighted()); });
    }
    void look(std::string& row, int number) {
        // `row` is held by reference and filled during pick(), so the caller's string must live
        // until then.
        keys.then([this, &row, number] { row = rowText(number); });
    }
    int beeps() const {
        int n = 0;
        // Adds 1 for each tone of exactly 440 Hz and 200 ms; other tones do not count.
        for (const ToneRecord& tone : speaker.played())
            n += tone.hertz == 440 && tone.milliseconds == 200;
        return n;
    }
    std::vector<Highlight> seen;
};
} // namespace

TEST_F(Picker, NamesAreSortedAsUpperCaseWithTiesInByteOrderAndOnlyFilesListed) {
    // X.TXT and x.txt are equal in upper case, so their bytes decide and the capital comes first.
    // The underscore (0x5F) lies after Z (0x5A), which puts A_B behind AB.TXT.
    files({"b.txt", "AB.TXT", "A.TXT", "c", "X.TXT", "x.txt", "A_B"});
    std::filesystem::create_directory("ADIR");
    writeFile(".hidden", "x");
    // Three rows of three hold all seven names, so no scrolling takes part.
    layout(1, 1, 5, 3);
    // Walk the list from the first entry to the last.
    look();
    for (int i = 0; i < 6; ++i) {
        keys.extended(Scan::Right);
        look();
    }
    keys.press(Key::Esc);
    const PickResult result = pick();
    EXPECT_EQ(result.code, PickCode::Escaped);
    std::vector<std::string> order;
    for (const Highlight& h : seen) order.push_back(h.name);
    EXPECT_EQ(order,
              (std::vector<std::string>{"A.TXT", "AB.TXT", "A_B", "b.txt", "c", "X.TXT", "x.txt"}))
        << "the full stop sorts before letters, the underscore after them";
    // Six moves without a beep show that there are at least seven entries; a listed folder or
    // hidden file would have appeared in `order`.
    EXPECT_EQ(beeps(), 0);
}

TEST_F(Picker, OneFileIsHighlightedAtTheFirstCellEveryMoveBeepsAndEnterTakesIt) {
    files({"only.txt"});
    layout(5, 15, 10, 3);
    look();
    for (std::uint8_t scan :
         {Scan::Left, Scan::Right, Scan::Up, Scan::Down, Scan::PgUp, Scan::PgDn})
        keys.extended(scan);
    look();
    keys.press(Key::Enter);
    const PickResult result = pick();
    EXPECT_EQ(result.code, PickCode::Taken);
    EXPECT_EQ(result.name, "only.txt");
    EXPECT_EQ(beeps(), 6);
    // The box starts at column 15, row 5. The frame and one blank column come before the mark,
    // giving 15 + 2 = 17, and the frame's top edge gives 5 + 1 = 6.
    EXPECT_EQ(seen.front(), (Highlight{"only.txt", 17, 6})) << "cell (3, 1) of the list area";
    EXPECT_EQ(seen.back(), seen.front());
}

TEST_F(Picker, DownStopsAtTheLastEntryAndThenBeeps) {
    numberedFiles(7);
    layout(5, 15, 10, 3);
    keys.extended(Scan::Down).extended(Scan::Right); // the second entry of the second row
    look();
    // Below F04 there is no entry, since the third row holds only F06, so the highlight goes to
    // the last entry without a beep. The next Down cannot move at all and beeps.
    keys.extended(Scan::Down);
    look();
    keys.extended(Scan::Down);
    look();
    keys.press(Key::Enter);
    EXPECT_EQ(pick().name, "F06.TXT");
    EXPECT_EQ(seen[0].name, "F04.TXT");
    EXPECT_EQ(seen[1], (Highlight{"F06.TXT", 17, 8}));
    EXPECT_EQ(seen[2], seen[1]);
    EXPECT_EQ(beeps(), 1);
}

TEST_F(Picker, PageKeysScrollRowByRowAndComeBack) {
    numberedFiles(20);
    layout(5, 15, 5, 3); // three rows of three: a page of nine
    std::string top, bottom;
    // Nine entries on from F00 is F09, in the fourth row of the list. Scrolling by one row is
    // enough to show it, so F03 to F05 move to the top and F09 stands in the third row, screen row
    // 8.
    keys.extended(Scan::PgDn);
    look();
    look(top, 6);
    look(bottom, 8);
    keys.extended(Scan::PgUp);
    look();
    keys.press(Key::Esc);
    pick();
    EXPECT_EQ(seen[0], (Highlight{"F09.TXT", 17, 8}));
    // A cell is 15 columns wide: the mark's column, up to twelve characters of name, the second
    // mark and a blank. Three cells make the 45 compared here.
    EXPECT_EQ(top.substr(16, 45), " F03.TXT        F04.TXT        F05.TXT       ");
    EXPECT_EQ(bottom.substr(16, 45), "\x10"
                                     "F09.TXT\x11       F10.TXT        F11.TXT       ");
    EXPECT_EQ(seen[1], (Highlight{"F00.TXT", 17, 6}));
    EXPECT_EQ(rowText(6, 16, 61), std::string(46, ' ')) << "the screen under the box is back";
}

TEST_F(Picker, TypeAheadJumpsBeepsOnNoMatchAndBackspaceSearchesAgain) {
    files({"ALPHA.TXT", "audit.log", "AUTO.BAT", "autumn.txt", "BETA.TXT", "zulu"});
    layout(5, 15, 10, 3);
    std::string edge;
    keys.type("au");
    look();
    // Row 14 is the bottom edge of a box that starts at row 5 and is 10 high.
    look(edge, 14);
    keys.type("q");
    look();
    keys.press(Key::Backspace);
    look();
    // Two steps right lead from audit.log to autumn.txt. The space returns to audit.log without a
    // beep, which the count of one below confirms.
    keys.extended(Scan::Right).extended(Scan::Right).press(' '); // back to the first match
    look();
    keys.press(Key::Enter);
    EXPECT_EQ(pick().name, "audit.log");
    EXPECT_EQ(seen[0].name, "audit.log");
    EXPECT_EQ(edge.substr(14, 12),
              "\xc8\xcd\xb5 AU \xc6\xcd\xcd\xcd\xcd") // the joins around " AU "
        << edge;
    EXPECT_EQ(seen[1].name, "audit.log") << "a failed search leaves the highlight";
    EXPECT_EQ(beeps(), 1);
    EXPECT_EQ(seen[2].name, "audit.log");
    EXPECT_EQ(seen[3].name, "audit.log");
}

TEST_F(Picker, SearchTextHoldsTwelveCharacters) {
    files({"ABCDEFGHIJKL", "ABCDEFGHIJKLM.TXT", "B"});
    layout(5, 15, 10, 3);
    std::string edge;
    // Had the M been taken, the highlight would have moved to ABCDEFGHIJKLM.TXT, and Backspace
    // would have removed the M instead of the L.
    keys.type("abcdefghijklm"); // the thirteenth is not taken
    look(edge, 14);
    keys.press(Key::Backspace).type("x"); // ABCDEFGHIJKX matches nothing
    look();
    keys.press(Key::Esc);
    pick();
    EXPECT_EQ(edge.substr(16, 16), "\xb5 ABCDEFGHIJKL \xc6");
    // The one beep belongs to the x; the surplus thirteenth letter is dropped silently.
    EXPECT_EQ(beeps(), 1);
    EXPECT_EQ(seen[0].name, "ABCDEFGHIJKL");
}

TEST_F(Picker, EmptySearchTextRedrawsTheEdge) {
    files({"one", "two"});
    layout(5, 15, 10, 3, 2);
    std::string edge;
    keys.type("t").press(Key::Backspace);
    look(edge, 14);
    keys.press(Key::Esc);
    pick();
    // Two corners and 48 line characters: three cells of 15 and three further columns inside the
    // frame.
    EXPECT_EQ(edge.substr(14, 50), "\xc0" + std::string(48, '\xc4') + "\xd9");
}

TEST_F(Picker, EndingKeysGiveTheirResultsAndTheScreenComesBack) {
    files({"a.txt"});
    ctx.screen.setWindow(1, 1, ScreenColumns, 24);
    // Six letters leave the cursor at column 7, which is checked again after each run.
    ctx.screen.write("before");
    const std::string row1 = rowText(1);
    struct Case {
        std::vector<std::uint8_t> keys;
        int code;
        std::string name;
    };
    // The three runs share one screen, so a run that failed to restore it would also spoil the
    // next. F5 has no effect on the picker: the Enter after it still takes the file.
    for (const Case& c : {Case{{Key::Esc}, PickCode::Escaped, ""},
                          Case{{Key::Extended, Scan::F1}, PickCode::Help, ""},
                          Case{{Key::Extended, Scan::F5, Key::Enter}, PickCode::Taken, "a.txt"}}) {
        for (std::uint8_t key : c.keys) keys.press(key);
        const PickResult result = PickFile(ctx, "t", "*.*", 0);
        EXPECT_EQ(result.code, c.code);
        EXPECT_EQ(result.name, c.name);
        EXPECT_EQ(rowText(1), row1);
        EXPECT_EQ(ctx.screen.whereX(), 7) << "the cursor is where it was";
        EXPECT_TRUE(ctx.screen.cursorVisible());
    }
}

TEST_F(Picker, NoMatchingFileShowsNothing) {
    std::filesystem::create_directory("only-a-folder");
    ctx.screen.setWindow(1, 1, ScreenColumns, 24);
    // Read after the window is set, so that any difference can only come from PickFile.
    const std::uint64_t changes = ctx.screen.changes();
    const PickResult result = PickFile(ctx, "t", "*.*", 0);
    EXPECT_EQ(result.code, PickCode::NoFile);
    EXPECT_EQ(result.name, "");
    EXPECT_EQ(result.error, 0);
    EXPECT_EQ(ctx.screen.changes(), changes);
}

TEST_F(Picker, TitleIsShownOnlyWhenItFitsTheTopEdge) {
    files({"a"});
    struct Case {
        int columns;
        std::size_t length;
        bool shown;
    };
    // Inside the frame there are 15 * 3 + 3 = 48 columns. A title of 43 needs two joins and two
    // blanks, 47 in all, after one line character, and so just fits; 44 does not. With five
    // columns the inside is 78 wide and the limit 73.
    for (const Case& c :
         {Case{3, 43, true}, Case{3, 44, false}, Case{5, 73, true}, Case{5, 74, false}}) {
        layout(1, 1, 10, c.columns);
        const std::string title(c.length, 'T');
        std::string top;
        look(top, 1);
        keys.press(Key::Esc);
        pick(title);
        const std::string shown = "\xb5 " + title + " \xc6";
        EXPECT_EQ(top.substr(2, shown.size()) == shown, c.shown) << c.columns << " " << c.length;
        if (!c.shown) {
            // A title that does not fit is left out altogether, not shortened: the edge is an
            // unbroken line.
            EXPECT_EQ(top.substr(1, 15 * c.columns + 3), std::string(15 * c.columns + 3, '\xcd'));
        }
    }
}

TEST_F(Picker, LongNamesAreShownCutAndReturnedWhole) {
    files({"a-rather-long-name.text", "short"});
    layout(5, 15, 10, 3);
    look();
    keys.press(Key::Enter);
    const PickResult result = pick();
    // Eleven characters and the mark \xaf fill the twelve that a cell has for a name. Only the
    // display is cut; the result carries the full name.
    EXPECT_EQ(seen[0].name, "a-rather-lo\xaf");
    EXPECT_EQ(result.name, "a-rather-long-name.text");
}

TEST_F(Picker, FramesOfEachStyleAndNoFrame) {
    files({"a"});
    struct Case {
        int style;
        std::string top, bottom;
    };
    for (const Case& c : {Case{1, "\xc9\xcd\xbb", "\xc8\xcd\xbc"},
                          Case{2, "\xda\xc4\xbf", "\xc0\xc4\xd9"}, Case{3, "+-+", "+-+"}}) {
        layout(2, 1, 4, 1, c.style);
        std::string top, bottom;
        look(top, 2);
        look(bottom, 5);
        keys.press(Key::Esc);
        pick("");
        // One column makes a box 15 + 5 = 20 wide, so index 19 is the right corner. Index 0 is the
        // left corner and index 1 the line between them.
        EXPECT_EQ(top.substr(0, 2) + top.substr(19, 1), c.top) << c.style;
        EXPECT_EQ(bottom.substr(0, 2) + bottom.substr(19, 1), c.bottom) << c.style;
    }
    // Without a frame the names start in the box's first row, and the search text stands on the
    // row under the box, with the screen around it kept.
    layout(2, 1, 4, 1, 0);
    // With style 0 everything moves one column left as well, because the frame's column is gone:
    // the mark is at index 1 instead of 2, and the search text at index 3 instead of 4.
    std::string first, under;
    look(first, 2);
    keys.type("a");
    look(under, 6);
    keys.press(Key::Esc);
    pick("");
    EXPECT_EQ(first.substr(0, 5), " \x10"
                                  "a\x11 ");
    EXPECT_EQ(under.substr(0, 6), "   A  ");
}

TEST(PickerLayoutRules, AnyInvalidFieldChangesNothing) {
    struct Case {
        int row, column, height, columns, highlight, normal, style;
        bool valid;
    };
    // The cases stand at the limits. A box may end in row 24 (1 + 24 - 1) but not in row 25 (5 +
    // 21 - 1). Attributes run from 0 to 255 and styles from 0 to 3, and a height or column count
    // of 0 is refused.
    for (const Case& c : {
             Case{5, 15, 10, 3, 112, 31, 1, true},
             Case{1, 1, 24, 5, 0, 255, 0, true},
             Case{0, 15, 10, 3, 112, 31, 1, false},
             Case{26, 15, 1, 3, 112, 31, 1, false},
             Case{5, 0, 10, 3, 112, 31, 1, false},
             Case{5, 66, 10, 3, 112, 31, 1, false},
             Case{5, 15, 0, 3, 112, 31, 1, false},
             Case{5, 15, 21, 3, 112, 31, 1, false},
             Case{5, 15, 10, 0, 112, 31, 1, false},
             Case{5, 65, 10, 16, 112, 31, 1, false},
             Case{5, 15, 10, 3, 256, 31, 1, false},
             Case{5, 15, 10, 3, 112, -1, 1, false},
             Case{5, 15, 10, 3, 112, 31, 4, false},
             Case{1, 1, 10, 1, 112, 31, 7, false},
         }) {
        // No starting value equals the one that a refused case passes for the same field, so even
        // a partial assignment before the refusal would be noticed.
        PickerLayout layout{2, 3, 4, 2, 7, 8, 2};
        const PickerLayout before = layout;
        EXPECT_EQ(SetPickerLayout(layout, c.row, c.column, c.height, c.columns, c.highlight,
                                  c.normal, c.style),
                  c.valid)
            << c.row << " " << c.column << " " << c.height << " " << c.columns;
        if (!c.valid) {
            EXPECT_EQ(layout.row, before.row);
            EXPECT_EQ(layout.column, before.column);
            EXPECT_EQ(layout.height, before.height);
            EXPECT_EQ(layout.columns, before.columns);
            EXPECT_EQ(layout.highlightAttr, before.highlightAttr);
            EXPECT_EQ(layout.normalAttr, before.normalAttr);
            EXPECT_EQ(layout.frameStyle, before.frameStyle);
        } else {
            EXPECT_EQ(layout.frameStyle, c.style);
            EXPECT_EQ(layout.columns, c.columns);
        }
    }
}

} // namespace vektnc
