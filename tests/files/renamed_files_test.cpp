// SPDX-License-Identifier: GPL-2.0-or-later
// A recorder's file removed or replaced under the program (rm, or another file renamed over
// it): the next lines are not lost in a file that no name reaches. The recorder says so and
// opens the file again under its name, appending.

#include "files/print_log.h"
#include "files/recorders.h"
#include "platform/printer/printer.h"
#include "scoped_environment.h"
#include "screen/status_area.h"
#include "screen/windows.h"
#include "terminal_fixture.h"

#include <filesystem>

namespace vektnc {

namespace {
enum class Recorder { Log, Capture, PrinterFile };

struct RenameCase {
    Recorder recorder;
    bool replaced; // another file renamed over it, else removed
};

void PrintTo(const RenameCase& c, std::ostream* os) {
    *os << (c.recorder == Recorder::Log       ? "log"
            : c.recorder == Recorder::Capture ? "capture"
                                              : "printer file")
        << (c.replaced ? " replaced" : " removed");
}

class RenamedFiles : public TerminalFixture, public testing::WithParamInterface<RenameCase> {
protected:
    void SetUp() override {
        DrawStatusArea(ctx.screen);
        RestoreTerminalWindow(ctx.screen);
        clock.set(1997, 3, 5, 14, 7, 0);
        environment.set("VEKTNC_LPT1", "printer.out");
        OpenPrinter(ctx);
    }
    void TearDown() override { PrinterOf(ctx).close(); }

    const char* file() const {
        switch (GetParam().recorder) {
        case Recorder::Log: return "MAR05.LOG";
        case Recorder::Capture: return "capture.txt";
        case Recorder::PrinterFile: return "printer.out";
        }
        return "";
    }
    std::string title() const {
        switch (GetParam().recorder) {
        case Recorder::Log: return "Log file MAR05.LOG";
        case Recorder::Capture: return "Capture file CAPTURE.TXT";
        case Recorder::PrinterFile: return "Printer printer.out";
        }
        return "";
    }
    void start() {
        switch (GetParam().recorder) {
        case Recorder::Log: ToggleLog(ctx); break;
        case Recorder::Capture:
            ctx.state.recorders.captureOn = true;
            ctx.state.recorders.captureFile = LineFile::open("capture.txt", LineFile::Mode::Create);
            ctx.state.recorders.captureFileName = "CAPTURE.TXT";
            break;
        case Recorder::PrinterFile: TogglePrintLog(ctx); break;
        }
    }
    bool on() const {
        const Recorders& recorders = ctx.state.recorders;
        switch (GetParam().recorder) {
        case Recorder::Log: return recorders.logOpen;
        case Recorder::Capture: return recorders.captureOn;
        case Recorder::PrinterFile: return recorders.printOn;
        }
        return false;
    }
    // A received line, written through to the recorder's file as the program does.
    void receive(const std::string& line) {
        LogReceivedLine(ctx, line);
        ctx.flushRecorders();
    }
    ScopedEnvironment environment;
};
} // namespace

TEST_P(RenamedFiles, TheNextLinesGoToTheFileOfTheNameWithANotice) {
    start();
    receive("\nbefore\r");
    ASSERT_NE(readFile(file()).find("\nbefore\r"), std::string::npos);
    if (GetParam().replaced) {
        writeFile("theirs.tmp", "theirs\r\n");
        std::filesystem::rename("theirs.tmp", file());
    } else {
        std::filesystem::remove(file());
    }
    receive("\nafter\r");
    receive("\nand on\r");
    EXPECT_TRUE(on());
    EXPECT_EQ(readFile(file()),
              (GetParam().replaced ? "theirs\r\n" : "") + std::string("\nafter\r\nand on\r"));
    EXPECT_EQ(noticeRow(), "*** " + title() + ": " +
                               (GetParam().replaced ? "replaced" : "removed") +
                               " - opened again, appending");
}

INSTANTIATE_TEST_SUITE_P(Recorders, RenamedFiles,
                         testing::Values(RenameCase{Recorder::Log, false},
                                         RenameCase{Recorder::Log, true},
                                         RenameCase{Recorder::Capture, false},
                                         RenameCase{Recorder::Capture, true},
                                         RenameCase{Recorder::PrinterFile, false},
                                         RenameCase{Recorder::PrinterFile, true}));

// The log's closing line goes to the file of its name as well, when it was removed after the
// last flush.
class RemovedLog : public TerminalFixture {
protected:
    void SetUp() override {
        DrawStatusArea(ctx.screen);
        RestoreTerminalWindow(ctx.screen);
        clock.set(1997, 3, 5, 14, 7, 0);
    }
};

TEST_F(RemovedLog, ItsClosingLineGoesToTheFileOfItsName) {
    ToggleLog(ctx);
    ctx.flushRecorders();
    std::filesystem::remove("MAR05.LOG");
    LogReceivedLine(ctx, "\nlast\r");
    ToggleLog(ctx);
    EXPECT_EQ(readFile("MAR05.LOG"),
              "\nlast\rClosing VEKTNC Receive/Transmit Log for 3/5/1997 at 14:7\r\n\r\n");
}

// A flood fills the log's batch before the next flush: the batch that goes out by itself goes
// to the file of the name as well.
TEST_F(RemovedLog, ABatchThatFillsBetweenFlushesGoesToTheFileOfItsName) {
    ToggleLog(ctx);
    ctx.flushRecorders();
    std::filesystem::remove("MAR05.LOG");
    std::string flood;
    for (int i = 0; flood.size() <= LineFile::MaxPendingBytes; ++i) {
        const std::string line = "\nline " + std::to_string(i) + " of the flood\r";
        LogReceivedLine(ctx, line);
        flood += line;
    }
    ctx.flushRecorders();
    EXPECT_EQ(readFile("MAR05.LOG"), flood);
    EXPECT_EQ(noticeRow(), "*** Log file MAR05.LOG: removed - opened again, appending");
}

} // namespace vektnc
