// SPDX-License-Identifier: GPL-2.0-or-later
// The system status screen on a fixed clock and fixed probes: its title and eighteen rows in
// exactly the pop-up's twenty, the probes' texts, and the key that closes it.

#include "platform/terminal/keys.h"
#include "screen/status_area.h"
#include "screen/windows.h"
#include "sysinfo/hardware_detection.h"
#include "sysinfo/system_status.h"
#include "terminal_fixture.h"

namespace vektnc {

namespace {
// Opens the system status pop-up under virtual time and compares its text, cell by cell, with what
// the configuration, clock and probes should give. shown() scripts the closing key first, lets the
// screen run and then reads the last picture from the console's history. inside() and padded()
// reduce that picture and the expected text to the same 43 columns. The remaining tests check how
// keys are consumed and how processor detection is named and cached.
class SystemStatus : public TerminalFixture {
protected:
    // Draws the screen as openTerminalWindow() does but leaves COM1 closed. The port and speed
    // here are only settings for the pop-up to show.
    void SetUp() override {
        DrawStatusArea(ctx.screen);
        RestoreTerminalWindow(ctx.screen);
        ctx.config.OwnCallsign = "N0CALL";
        ctx.config.TncType = "KPC2";
        ctx.config.ComPort = 2;
        ctx.config.BaudRate = 4800;
        ctx.config.BlankerMinutes = 5;
        clock.set(1997, 1, 8, 9, 5, 7); // a Wednesday
    }
    // Opens the screen, keeps the picture shown while it waits for its key, and closes it.
    std::vector<std::string> shown() {
        // The key must be scripted beforehand, because ShowSystemStatus() returns only after it.
        // The second in between lets the pop-up be painted first.
        keys.at(clock.now() + 1000).press('x');
        ShowSystemStatus(ctx);
        std::vector<std::string> rows;
        for (int row = 1; row <= 25; ++row) {
            // Relies on the closing painting nothing, so that the last picture still shows the
            // pop-up. The cut takes columns 15 to 59: a border on each side and 43 columns
            // between.
            rows.push_back(console.rowOf(console.history.size() - 1, row).substr(14, 45));
        }
        return rows;
    }
    // The inside of the pop-up's row.
    static std::string inside(const std::vector<std::string>& rows, int row) {
        // `row` is a screen row counted from 1, while the vector counts from 0.
        return rows[static_cast<std::size_t>(row - 1)].substr(1, 43);
    }
    // The text may have at most 43 characters, as the count of blanks is unsigned.
    static std::string padded(const std::string& text) {
        return text + std::string(43 - text.size(), ' ');
    }
};
} // namespace

TEST_F(SystemStatus, TitleAndEighteenRowsFillThePopUpExactly) {
    probes.variables["SOUND"] = "C:\\SB16";
    const std::vector<std::string> rows = shown();
    // Index 3 is screen row 4, the top border. The title is on row 5, a blank on row 6, the
    // eighteen rows on 7 to 24 and the bottom border on row 25.
    EXPECT_EQ(rows[3], "\xc9" + std::string(43, '\xcd') + "\xbb");
    EXPECT_EQ(inside(rows, 5), padded(std::string(14, ' ') + "\xfb System Status \xfb"));
    EXPECT_EQ(inside(rows, 6), padded(""));
    const std::string expected[] = {
        "   Station Callsign : N0CALL",
        "           TNC Type : KPC-2",
        "     TNC Comm Port  : 2",
        "     TNC Baud Rate  : 4800",
        "        System CPU  : Intel 80386/486",
        "        System NPU  : 80387",
        "       System Date  : Wednesday, 1/8/1997",
        "       System Time  : 09:05:07",
        "       DOS Version  : 6.1",
        "       Free Memory  : 1234567",
        "   Free Disk Space  : 98765432",
        "       EMS Version  : EMS N/A",
        " Sound Blaster Card : Present",
        " Sound Blaster ENV  : C:\\SB16",
        "Screen Blanker Delay: 5 Minutes",
        "     Software Rev.  : VEKTNC v7.2a",
        "     Date Compiled  : 01/08/97",
        "          Compiler  : " + CompilerName(),
    };
    for (int i = 0; i < 18; ++i) EXPECT_EQ(inside(rows, 7 + i), padded(expected[i])) << i + 1;
    EXPECT_EQ(rows[24], "\xc8" + std::string(43, '\xcd') + "\xbc");
    // Index 6 * ScreenColumns + 16 is row 7, column 17. The inside starts at column 16 and the
    // label takes 22 columns, so the value begins at column 38, which is index 37.
    EXPECT_EQ(console.lastCells[6 * ScreenColumns + 16].attr, 0x0B) << "label in light cyan";
    EXPECT_EQ(console.lastCells[6 * ScreenColumns + 37].attr, 0x0A) << "value in light green";
    EXPECT_EQ(console.lastCells[4 * ScreenColumns + 30].attr, 0x0E) << "title in yellow";
    // The console's last picture still has the pop-up, so the closed state is read from the
    // program's own screen.
    EXPECT_EQ(rowText(10, 16, 58), std::string(43, ' ')) << "closed: the screen underneath";
}

TEST_F(SystemStatus, RowsFollowTheProbesAndTheClock) {
    struct Case {
        const char* what;
        std::function<void()> set;
        int row;
        std::string value;
    };
    // `row` counts the eighteen rows from 1. After a label of 22 columns 21 are left for the
    // value: "Wednesday, 12/31/1997" fills them exactly, and the long SOUND text loses everything
    // after "T6".
    const Case cases[] = {
        {"KPC-3", [&] { ctx.config.TncType = "KPC3"; }, 2, "KPC-3"},
        {"DOS 6.22",
         [&] {
             probes.kernel = {6, 22};
         },
         9, "6.22"},
        {"DOS 5.0",
         [&] {
             probes.kernel = {5, 0};
         },
         9, "5.0"},
        {"no free space known", [&] { probes.disk = -1; }, 11, "-1"},
        {"no playback device", [&] { probes.playback = false; }, 13, "Not Present"},
        {"SOUND unset", [] {}, 14, ""},
        {"a date as wide as the row", [&] { clock.set(1997, 12, 31, 23, 59, 58); }, 7,
         "Wednesday, 12/31/1997"},
        {"a value wider than the row is cut",
         [&] { probes.variables["SOUND"] = "A220 I5 D1 H5 P330 T6 E620"; }, 14,
         "A220 I5 D1 H5 P330 T6"},
    };
    // Indexed by row - 1; the rows that no case looks at are left empty.
    const std::string labels[] = {"",
                                  "           TNC Type : ",
                                  "",
                                  "",
                                  "",
                                  "",
                                  "       System Date  : ",
                                  "",
                                  "       DOS Version  : ",
                                  "",
                                  "   Free Disk Space  : ",
                                  "",
                                  " Sound Blaster Card : ",
                                  " Sound Blaster ENV  : "};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.set();
        const std::vector<std::string> rows = shown();
        const std::string row = labels[c.row - 1] + c.value;
        // Row 1 of the eighteen is on screen row 7, hence the 6: the DOS version, row 9, is read
        // from screen row 15.
        EXPECT_EQ(inside(rows, 6 + c.row), row + std::string(43 - row.size(), ' '));
        EXPECT_EQ(inside(rows, 24).substr(0, 22), "          Compiler  : ")
            << "every row stays in its place";
        // Only the probes go back to their defaults; changes to the configuration and the clock
        // stay for the cases that follow.
        probes = FakeSystemProbes{};
    }
}

TEST_F(SystemStatus, AnExtendedKeyIsTakenWholeAndTheProcessorProbedOnce) {
    // An extended key arrives in two parts. Were only the first taken, the second would be left in
    // the queue along with the letter.
    keys.extended(Scan::F1).press('a');
    ShowSystemStatus(ctx);
    EXPECT_EQ(keys.remaining(), 1u) << "only the letter after F1 is left";
    keys.at(0);
    // The letter left over from the first call closes this second screen.
    ShowSystemStatus(ctx);
    EXPECT_EQ(CpuName(ctx), "Intel 80386/486");
    EXPECT_EQ(FpuName(ctx), "80387");
    // Two screens and two direct calls share one detection, so its result must be kept between
    // them.
    EXPECT_EQ(probes.processorProbes, 1);
}

TEST_F(SystemStatus, ProcessorOutsideTheX86FamilyIsUnknownWithoutCoprocessor) {
    // Set before the first name is asked for, since the processor is probed only once.
    probes.facts = {ProcessorFamily::Other, 3};
    EXPECT_EQ(CpuName(ctx), "Unknown");
    EXPECT_EQ(FpuName(ctx), "Not Detected");
}

TEST(ProcessorNames, DetectionWordsNameTheirProcessorAndCoprocessor) {
    struct Case {
        std::uint16_t word;
        const char* cpu;
        const char* fpu;
    };
    // Both names come from the same word. The two rows with 0x0100 set, 0x0126 and 0x0105, are the
    // ones whose processor is called defective, and that leaves the coprocessor's name as it is.
    const Case cases[] = {
        {0x0000, "Intel 8088", "Not Detected"},
        {0x0013, "NEC V30", "8087"},
        {0x0126, "Defective Intel 80286", "80287"},
        {0x0039, "Intel 80386/486", "80387"},
        {0x000F, "Unknown", "Not Detected"},
        {0x0105, "Defective Intel 80186", "Not Detected"},
    };
    for (const Case& c : cases) {
        // A failure prints the word in decimal, so 0x0126 appears as 294.
        EXPECT_EQ(CpuNameOf(c.word), c.cpu) << c.word;
        EXPECT_EQ(FpuNameOf(c.word), c.fpu) << c.word;
    }
}

} // namespace vektnc
