// SPDX-License-Identifier: GPL-2.0-or-later
// VEKTNC.MAC: loading, Alt-F1 to Alt-F10 on the wire and on the screen, the Alt-minus pop-up.

#include "files/recorders.h"
#include "platform/terminal/keys.h"
#include "tnc/macros.h"
#include "tnc_fixture.h"

namespace vektnc {

namespace {
// Checks the ten macros from the file to the wire and the screen, and the pop-up that lists them.
// Sending a macro and opening the pop-up both read the file first, so tests can change it between
// calls without loading it themselves. A sent macro is its text followed by CR, LF and CR, even
// when the text is empty. The pop-up tests compare whole painted rows, so they fix the frame, the
// label width and the wrapping as well as the text.
class Macros : public TncFixture {
protected:
    // What Alt-Fn sends.
    std::string sendMacro(int n) {
        // Earlier bytes are dropped first, so the result belongs to this key alone and the helper
        // can be called repeatedly in one test.
        serial.clearSent();
        SendMacro(ctx, n);
        return serial.sentBytes();
    }
};

const std::string Fifty(50, '5');
} // namespace

TEST_F(Macros, ThreeLinesFillAltF1ToF3AndTheRestSendOnlyTheLineEnds) {
    writeFile("vektnc.mac", DosLines({"MH L", "", "C KB0NYK-2 VIA W0XI"}));
    EXPECT_EQ(sendMacro(1), "MH L\r\n\r");
    EXPECT_EQ(sendMacro(2), "\r\n\r") << "an empty line is an empty macro";
    EXPECT_EQ(sendMacro(3), "C KB0NYK-2 VIA W0XI\r\n\r");
    for (int n = 4; n <= 10; ++n) EXPECT_EQ(sendMacro(n), "\r\n\r") << "Alt-F" << n;
}

TEST_F(Macros, FileReading) {
    // One file and the macros it must give. `expected` may be shorter than ten; the entries after
    // it are compared with empty text.
    struct Case {
        const char* what;
        std::string file; // empty: no file
        std::vector<std::string> expected;
    };
    std::vector<std::string> twelve;
    for (int i = 1; i <= 12; ++i) twelve.push_back("LINE " + std::to_string(i));
    const Case cases[] = {
        {"missing file", "", {}},
        {"twelve lines: the last two are ignored",
         DosLines(twelve),
         {twelve.begin(), twelve.begin() + 10}},
        {"a long line gives its first 80, the next line is the next macro",
         DosLines({std::string(100, 'A'), "B"}),
         {std::string(80, 'A'), "B"}},
        {"Ctrl-Z ends the file", DosLines({"ONE"}) + "\x1a" + DosLines({"TWO"}), {"ONE"}},
        {"no line end after the last line, LF alone", "ONE\nTWO\r\nTHREE", {"ONE", "TWO", "THREE"}},
    };
    for (const Case& c : cases) {
        // Removing the file keeps one case from reading the previous case's contents, and it is
        // the whole setup for the missing file.
        std::filesystem::remove("VEKTNC.MAC");
        if (!c.file.empty()) writeFile("VEKTNC.MAC", c.file);
        // The tenth entry is filled before each load. A load that wrote only the lines it found
        // would leave "stale" there, as with the one-line Ctrl-Z file.
        ctx.macros.Macros[9] = "stale";
        LoadMacros(ctx);
        for (std::size_t i = 0; i < 10; ++i) {
            const std::string expected = i < c.expected.size() ? c.expected[i] : "";
            EXPECT_EQ(ctx.macros.Macros[i], expected) << c.what << ", macro " << i + 1;
        }
    }
    // A link to a regular file is that file.
    std::filesystem::remove("VEKTNC.MAC");
    writeFile("macros.txt", DosLines({"LINKED"}));
    // The link carries the expected name and its target another one, so the load has to follow it.
    std::filesystem::create_symlink("macros.txt", "VEKTNC.MAC");
    LoadMacros(ctx);
    EXPECT_EQ(ctx.macros.Macros[0], "LINKED");
}

TEST_F(Macros, AnEditTakesEffectAtTheNextKeyPress) {
    writeFile("VEKTNC.MAC", DosLines({"OLD"}));
    EXPECT_EQ(sendMacro(1), "OLD\r\n\r");
    writeFile("VEKTNC.MAC", DosLines({"NEW"}));
    EXPECT_EQ(sendMacro(1), "NEW\r\n\r");
    // The macros are emptied, not kept from the last successful load: NEW was in memory just
    // before this press.
    std::filesystem::remove("VEKTNC.MAC");
    EXPECT_EQ(sendMacro(1), "\r\n\r") << "a file removed meanwhile leaves the macros empty";
}

TEST_F(Macros, AltFnShowsTheMacroInTheTypedColourAndRecordsNothing) {
    writeFile("VEKTNC.MAC", DosLines({"BT Hello"}));
    ctx.config.TypedColour = PcColour::LightGreen;
    ctx.config.ReceivedColour = PcColour::LightCyan;
    ToggleLog(ctx);
    ASSERT_TRUE(ctx.state.recorders.logOpen);
    // A half-typed line is put in place by hand, so the test can tell whether sending a macro
    // touches it.
    ctx.state.recorders.typedLine = "half";
    // Window row 3 is screen row 7, where the macro text must appear; its line end then moves the
    // cursor to row 8.
    ctx.screen.gotoXY(1, 3);
    SendMacro(ctx, 1);
    EXPECT_EQ(rowText(7, 1, 9), "BT Hello ");
    EXPECT_EQ(attrAt(1, 7), 0x0a);
    EXPECT_EQ(cursorColumn(), 1);
    EXPECT_EQ(cursorRow(), 8) << "the line is ended";
    EXPECT_EQ(ctx.screen.textAttr(), 0x0b) << "the received colour follows";
    EXPECT_EQ(ctx.state.recorders.typedLine, "half") << "not part of the typed line";
    // The second toggle closes the log, so the file can be read and searched below.
    ToggleLog(ctx);
    EXPECT_EQ(readFile(LogFileName(3, 7)).find("BT Hello"), std::string::npos) << "not in the log";
}

TEST_F(Macros, AltMinusListsTheTenKeysUntilEnterOrEsc) {
    writeFile("VEKTNC.MAC", DosLines({"MH L", "", "C N0KN"}));
    for (std::uint8_t close : {Key::Enter, Key::Esc}) {
        // Set again in each round, because the closed pop-up must put the cursor back here: window
        // row 2 is screen row 6.
        ctx.screen.gotoXY(4, 2);
        // Letters, a space, F1 and Alt-X come before the closing key. If one of them closed the
        // pop-up, the rest would still be queued.
        keys.at(clock.now() + 1000)
            .type("xq ")
            .extended(Scan::F1)
            .extended(Scan::AltX)
            .press(close);
        ShowMacroKeys(ctx);
        EXPECT_EQ(keys.remaining(), 0u) << "other keys are ignored";
        // A full row of 80: frame, a 10-column label, 4 characters of macro, 64 blanks, frame. The
        // label width is the same for ALT-F10, so the macro text starts in column 12 on each row.
        EXPECT_EQ(paintedRow(6), "\xba ALT-F1   MH L" + std::string(64, ' ') + "\xba");
        EXPECT_EQ(paintedRow(7).substr(1, 11), " ALT-F2    ");
        EXPECT_EQ(paintedRow(8).substr(1, 16), " ALT-F3   C N0KN");
        EXPECT_EQ(paintedRow(15).substr(1, 11), " ALT-F10   ");
        EXPECT_EQ(paintedRow(5)[0], '\xd6');
        EXPECT_EQ(paintedRow(16)[79], '\xbd');
        EXPECT_EQ(paintedAttr(2, 6), 0x1e) << "label yellow on blue";
        EXPECT_EQ(paintedAttr(12, 6), 0x1f) << "macro white on blue";
        // The last interior cell of the last row, far from any text, shows that the background
        // covers the whole box.
        EXPECT_EQ(paintedAttr(79, 15), 0x1f) << "the interior is cleared in blue";
        expectPopupClosed(4, 6);
        EXPECT_EQ(rowText(6, 1, 10), std::string(10, ' ')) << "the screen is restored";
    }
}

TEST_F(Macros, AltMinusWrapsLongMacrosAndScrollsTheInterior) {
    // Label and text of 77 columns fit the 78-column interior; 78 reach its edge, so the cursor
    // wraps and the line end moves it one row further.
    writeFile("VEKTNC.MAC", DosLines({std::string(67, 'a')}));
    keys.at(clock.now() + 1000).press(Key::Esc);
    ShowMacroKeys(ctx);
    EXPECT_EQ(paintedRow(6).substr(1, 11), " ALT-F1   a");
    EXPECT_EQ(paintedRow(7).substr(1, 11), " ALT-F2    ");
    EXPECT_EQ(paintedRow(15).substr(1, 11), " ALT-F10   ");

    // One character more than before: 10 + 68 = 78 fills the interior, which costs ALT-F1 a
    // second, blank row. The 100 characters of the next line load as 80.
    writeFile("VEKTNC.MAC", DosLines({std::string(68, 'a'), std::string(100, 'b')}));
    keys.at(clock.now() + 1000).press(Key::Esc);
    ShowMacroKeys(ctx);
    // ALT-F1 (one row and a blank one) and ALT-F2 (90 columns: two rows) push the rest down
    // three rows; the interior scrolls and the first labels leave it.
    EXPECT_EQ(paintedRow(6).substr(1, 11), " ALT-F2   b");
    // The label and 80 characters make 90 columns: 78 on the first row and 12 here. Rows needed
    // are 2 + 2 + 8 = 12 in an interior of 10, so the two rows of ALT-F1 have scrolled out and
    // ALT-F10 still ends on row 15.
    EXPECT_EQ(paintedRow(7).substr(1, 12), std::string(12, 'b'));
    EXPECT_EQ(paintedRow(7)[13], ' ');
    EXPECT_EQ(paintedRow(8).substr(1, 11), " ALT-F3    ");
    EXPECT_EQ(paintedRow(15).substr(1, 11), " ALT-F10   ");
    EXPECT_EQ(paintedRow(16)[1], '\xc4') << "the frame stays";
}

} // namespace vektnc
