// SPDX-License-Identifier: GPL-2.0-or-later
// The print log and the printer it writes to: a file, a terminal device or a print queue.

#include "files/print_log.h"
#include "files/recorders.h"
#include "platform/printer/printer.h"
#include "pseudo_terminal.h"
#include "scoped_environment.h"
#include "screen/status_area.h"
#include "screen/windows.h"
#include "terminal_fixture.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace vektnc {

namespace {
// Tests printing at two levels: through TogglePrintLog, comparing the output, status row 2 and the
// notice row, and on a Printer directly, for its errors, stall time and treatment of a terminal
// device. The destination is one string, in which a leading | starts a command and anything else
// is a path. usePrinter has to store it in VEKTNC_LPT1 before it calls OpenPrinter, and logged
// lines are printed only while the print log is on.
const std::string PrintMark{'\xae', 'P', '\xaf'};

class PrintLog : public TerminalFixture {
protected:
    void SetUp() override {
        DrawStatusArea(ctx.screen);
        RestoreTerminalWindow(ctx.screen);
        clock.set(1997, 3, 7, 9, 5, 41);
    }
    // Runs after a failed ASSERT as well. The queue test has closed the printer by then, so close
    // must bear a second call.
    void TearDown() override { PrinterOf(ctx).close(); }
    void usePrinter(const std::string& where) {
        environment.set("VEKTNC_LPT1", where);
        OpenPrinter(ctx);
    }

    ScopedEnvironment environment;
};

// A terminal device for the printer, its slave held open here so that the device keeps its
// settings between the printer's opens.
struct PrinterDevice {
    // O_NOCTTY keeps the slave from becoming the test process's controlling terminal.
    PrinterDevice() : watcher(open(pty.slavePath().c_str(), O_RDWR | O_NOCTTY)) {}
    ~PrinterDevice() { close(watcher); }
    PrinterDevice(const PrinterDevice&) = delete;
    PrinterDevice& operator=(const PrinterDevice&) = delete;
    // Terminal modes belong to the device, not to a descriptor, so watcher sees what the printer
    // set through its own open.
    tcflag_t outputFlags() const {
        termios mode{};
        tcgetattr(watcher, &mode);
        return mode.c_oflag;
    }

    // Must stay declared before watcher: members are initialised in declaration order, and watcher
    // opens this one's slave path.
    PseudoTerminal pty;
    int watcher;
};
} // namespace

TEST_F(PrintLog, MarkersAndTrafficGoToThePrinterFile) {
    // The old text has to survive, as the printer file is appended to.
    writeFile("printer.out", "earlier page\r\n");
    usePrinter("printer.out");
    ctx.screen.gotoXY(3, 2);
    TogglePrintLog(ctx);
    EXPECT_TRUE(ctx.state.recorders.printOn);
    EXPECT_EQ(rowText(2, 75, 80), PrintMark + "   ");
    EXPECT_EQ(attrAt(75, 2), 12);
    EXPECT_EQ(cursorColumn(), 3);
    EXPECT_EQ(cursorRow(), 6);

    // A typed line is printed with CR LF before and after it, so abcde\r becomes \r\nabcde\r\r\n;
    // a received line is printed as handed over.
    LogTypedLine(ctx, "abcde\r");
    LogReceivedLine(ctx, "\nK1ABC de W1AW\r");
    // 09:05:41 plus 20 seconds carries into the minute, giving 09:06:01 in the stop line.
    clock.advance(20 * 1000);
    TogglePrintLog(ctx);
    LogTypedLine(ctx, "not printed\r");
    EXPECT_FALSE(ctx.state.recorders.printOn);
    EXPECT_EQ(rowText(2, 75, 80), std::string(6, ' '));
    EXPECT_EQ(cursorColumn(), 3);
    EXPECT_EQ(cursorRow(), 6);
    EXPECT_EQ(readFile("printer.out"), "earlier page\r\n"
                                       "\r\n*** Printing started at 09:05:41\r\n"
                                       "\r\nabcde\r\r\n"
                                       "\nK1ABC de W1AW\r"
                                       "\r\n*** Printing stopped at 09:06:01\r\n");
}

TEST_F(PrintLog, WithoutAPrinterCtrlPSaysWhyAndThePrintLogStaysOff) {
    usePrinter("no-such-folder/lp");
    TogglePrintLog(ctx);
    EXPECT_FALSE(ctx.state.recorders.printOn);
    EXPECT_EQ(rowText(2, 75, 80), std::string(6, ' '));
    EXPECT_EQ(noticeRow(),
              "*** No printer: no-such-folder/lp: No such file or directory - print log off");
    LogTypedLine(ctx, "typed\r");
    EXPECT_FALSE(fileExists("no-such-folder"));
}

TEST_F(PrintLog, APrintQueueIsStartedWithItsWordsAndNoShell) {
    // Words are split at blanks, two in a row counting as one gap: tee gets the arguments
    // first.out and a;b and copies its input to both files.
    usePrinter("|tee  first.out a;b");
    TogglePrintLog(ctx);
    LogTypedLine(ctx, "hi\r");
    TogglePrintLog(ctx);
    // Ends tee's input; the files are read straight afterwards, so close must not return before
    // tee has written them.
    PrinterOf(ctx).close();
    const std::string printed = "\r\n*** Printing started at 09:05:41\r\n\r\nhi\r\r\n"
                                "\r\n*** Printing stopped at 09:05:41\r\n";
    EXPECT_EQ(readFile("first.out"), printed);
    EXPECT_EQ(readFile("a;b"), printed) << "the semicolon is part of a file name, not a command";
}

TEST_F(PrintLog, AQueueThatHasGoneAwaySwitchesThePrintLogOff) {
    usePrinter("|true");
    TogglePrintLog(ctx);
    // The command true exits without reading, but writes fail only once it has gone. A line every
    // 10 ms, at most 300 times, allows about three seconds for that.
    for (int tries = 0; ctx.state.recorders.printOn && tries < 300; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        LogReceivedLine(ctx, "\nline\r");
    }
    ASSERT_FALSE(ctx.state.recorders.printOn)
        << "the program is still running: no SIGPIPE ended it";
    EXPECT_EQ(rowText(2, 75, 80), std::string(6, ' '));
    EXPECT_EQ(noticeRow(), "*** Printer: Broken pipe - print log off");
}

TEST(Printer, PrintersThatDoNotOpenSayWhy) {
    struct Case {
        const char* where;
        const char* failure;
    };
    for (const Case& c :
         {Case{"|no-such-print-command -P lp", "no-such-print-command: No such file or directory"},
          Case{"|  ", "VEKTNC_LPT1 names no print command after '|'"},
          Case{"/no-such-folder/lp0", "/no-such-folder/lp0: No such file or directory"}}) {
        Printer printer;
        EXPECT_FALSE(printer.open(c.where)) << c.where;
        EXPECT_FALSE(printer.isOpen());
        EXPECT_EQ(printer.failure(), c.failure);
        EXPECT_FALSE(printer.write("x"));
    }
}

TEST(Printer, APrinterThatTakesNothingGivesUpAfterTheStallTime) {
    Printer printer;
    // sleep holds its input open for a second without reading it; the limit of 100 ms must end the
    // write long before.
    ASSERT_TRUE(printer.open("|sleep 1", 100));
    const auto start = std::chrono::steady_clock::now();
    // One MiB is far more than the 64 KiB a Linux pipe usually holds, so the write cannot finish
    // in the buffer.
    EXPECT_FALSE(printer.write(std::string(1 << 20, 'x')));
    EXPECT_EQ(printer.error(), ETIMEDOUT);
    // Less than the second that sleep lasts, so the write gave up by itself and not because the
    // reader ended.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(900));
}

TEST(Printer, ATerminalDeviceGetsEveryByteUnchanged) {
    const PrinterDevice device;
    // Without this check the byte comparison could pass on a device that never translated
    // anything.
    ASSERT_NE(device.outputFlags() & OPOST, 0u) << "a fresh terminal translates line ends";
    Printer printer;
    ASSERT_TRUE(printer.open(device.pty.slavePath()));
    ASSERT_TRUE(printer.write("a\r\nb\n\t\x1b"));
    // Seven bytes were written; translation would add a CR before the bare \n and break the match.
    EXPECT_EQ(device.pty.read(7, 2000), "a\r\nb\n\t\x1b");
    printer.close();
    EXPECT_NE(device.outputFlags() & OPOST, 0u) << "the device's own mode comes back";
}

} // namespace vektnc
