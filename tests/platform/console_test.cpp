// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/terminal/shell_picture.h"
#include "platform/terminal/terminal_console.h"

#include <gtest/gtest.h>

#include "pseudo_terminal.h"
#include "screen/screen.h"

#include <fcntl.h>
#include <memory>
#include <sys/ioctl.h>
#include <unistd.h>
#include <vector>

namespace vektnc {

namespace {

std::string drain(int fd) {
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, n);
    return text;
}

// What a terminal would print, without the control sequences.
std::string printedText(const std::string& output) {
    std::string text;
    for (std::size_t i = 0; i < output.size(); ++i) {
        if (output[i] != '\x1b') {
            text += output[i];
            continue;
        }
        if (++i < output.size() && output[i] != '[') continue; // ESC and one byte
        // ESC [ parameters final
        while (i + 1 < output.size() && (output[i + 1] < 0x40 || output[i + 1] > 0x7E)) ++i;
        ++i;
    }
    return text;
}

TEST(TerminalConsole, SendsOnlyTheCellsThatChanged) {
    int fds[2];
    ASSERT_EQ(pipe2(fds, O_NONBLOCK), 0);
    {
        const TerminalCaps caps = TerminalCapsFor("xterm-256color", "UTF-8");
        TerminalSession session(caps, fds[0], fds[1]);
        TerminalConsole console(session);
        std::vector<Cell> cells(ScreenColumns * 25);
        ScreenPicture picture{cells.data(), 25, 1, 1, true, 0};
        console.present(picture);
        EXPECT_EQ(printedText(drain(fds[0])), std::string(ScreenColumns * 25, ' '));

        console.present(picture);
        EXPECT_EQ(drain(fds[0]), "");

        cells[5 * ScreenColumns + 10] = {0xC9, 0x1E};
        picture.bells = 2;
        const std::string out = drain((console.present(picture), fds[0]));
        EXPECT_EQ(printedText(out), "\xe2\x95\x94\a\a");
        EXPECT_NE(out.find("\x1b[6;11H"), std::string::npos) << "not painted at row 6 column 11";

        // The picture kept after exit waits for the session to give the terminal back.
        console.keepAfterExit(picture);
        EXPECT_EQ(drain(fds[0]), "");
    }
    EXPECT_EQ(printedText(drain(fds[0])),
              std::string(5, '\n') + std::string(10, ' ') + "\xe2\x95\x94\n");
    close(fds[0]);
    close(fds[1]);
}

TEST(ShellPicture, RowsDownToTheLastUsedOneWithoutTheirBlankEnds) {
    std::vector<Cell> cells(ScreenColumns * 25);
    for (int i = 0; i < 5; ++i) cells[i].ch = static_cast<std::uint8_t>("Hello"[i]);
    cells[2 * ScreenColumns + 0] = {'B', 0x1E};
    cells[2 * ScreenColumns + 1] = {0x82, 0x0C};
    cells[3 * ScreenColumns + 2] = {' ', 0x10}; // a coloured blank is something to show
    const ScreenPicture picture{cells.data(), 25, 1, 1, true, 0};
    EXPECT_EQ(ShellPictureText(picture, TerminalCapsFor("xterm-256color", "UTF-8")),
              "Hello\n\n\x1b[93;44mB\x1b[91;49m\xc3\xa9\x1b[0m\n  \x1b[30;44m \x1b[0m\n");
    EXPECT_EQ(ShellPictureText(picture, TerminalCapsFor("linux", "UTF-8")),
              "Hello\n\n\x1b[1;33;44mB\x1b[31;49m\xc3\xa9\x1b[0m\n  \x1b[30;44m \x1b[0m\n");
}

} // namespace

} // namespace vektnc

namespace vektnc {

namespace {

// A console on a pseudo-terminal of 80 x 25, so that it knows the terminal's size.
class PtyConsole {
public:
    explicit PtyConsole(const char* term) : caps_(TerminalCapsFor(term, "UTF-8")) {
        winsize size{};
        size.ws_col = 80;
        size.ws_row = 25;
        ioctl(pty_.master(), TIOCSWINSZ, &size);
        slave_ = ::open(pty_.slavePath().c_str(), O_RDWR | O_NOCTTY);
        session_ = std::make_unique<TerminalSession>(caps_, slave_, slave_);
        console_ = std::make_unique<TerminalConsole>(*session_);
    }
    ~PtyConsole() {
        console_.reset();
        session_.reset();
        close(slave_);
    }
    // What one picture sends.
    std::string present(Screen& screen) {
        drain(pty_.master());
        console_->present(screen.picture());
        screen.forgetPresented();
        return drain(pty_.master());
    }

private:
    TerminalCaps caps_;
    PseudoTerminal pty_;
    int slave_ = -1;
    std::unique_ptr<TerminalSession> session_;
    std::unique_ptr<TerminalConsole> console_;
};

void writeLines(Screen& screen, int from, int count) {
    for (int i = from; i < from + count; ++i)
        screen.write("\r\nline " + std::to_string(i) + " of the traffic window");
}

TEST(ScrollReplay, ScrolledTextIsMovedByTheTerminalNotSentAgain) {
    struct Case {
        const char* term;
        std::string scroll; // what moves the window's rows up three lines
        bool paintsNewRowsWhole;
    };
    for (const Case& c : {Case{"xterm-256color", "\x1b[5;25r\x1b[25;1H\x1b[3S", false},
                          Case{"screen", "\x1b[5;25r\x1b[25;1H\x1b[3S", true},
                          Case{"linux", "\x1b[5;25r\x1b[25;1H\r\n\r\n\r\n", false}}) {
        SCOPED_TRACE(c.term);
        PtyConsole console(c.term);
        Screen screen;
        screen.setWindow(1, 5, 80, 25);
        screen.setTextAttr(0x0B);
        writeLines(screen, 1, 30);
        console.present(screen);

        writeLines(screen, 31, 3);
        const std::string out = console.present(screen);
        std::string printed = printedText(out);
        std::erase(printed, '\r');
        std::erase(printed, '\n');
        EXPECT_NE(out.find(c.scroll), std::string::npos) << out;
        EXPECT_EQ(printed.find("line 30 "), std::string::npos) << "scrolled text sent again";
        // Only the three new lines are painted: with their blank ends where the terminal
        // filled the new rows in colours of its own.
        std::string lines;
        for (int i = 31; i <= 33; ++i) {
            lines += "line " + std::to_string(i) + " of the traffic window";
            if (c.paintsNewRowsWhole) lines += std::string(80 - lines.size() % 80, ' ');
        }
        EXPECT_EQ(printed, lines);
        EXPECT_LT(out.size(), c.paintsNewRowsWhole ? 420u : 150u);
        // The region stays set: the next line costs a line feed and its text.
        writeLines(screen, 34, 1);
        EXPECT_TRUE(console.present(screen).starts_with(c.scroll.substr(7, 7))) << c.scroll;
    }
}

TEST(ScrollReplay, InsertedAndDeletedLinesAndNarrowWindows) {
    PtyConsole console("xterm-256color");
    Screen screen;
    screen.setWindow(1, 5, 80, 25);
    writeLines(screen, 1, 30);
    console.present(screen);

    // A line inserted at row 10 moves rows 10..25 down.
    screen.gotoXY(1, 6);
    screen.insLine();
    std::string out = console.present(screen);
    EXPECT_NE(out.find("\x1b[10;25r\x1b[10;1H\x1bM"), std::string::npos) << out;
    EXPECT_EQ(printedText(out), "") << "the inserted row is blank in the window's colours";

    screen.delLine();
    out = console.present(screen);
    EXPECT_EQ(out.substr(0, 9), "\x1b[25;1H\r\n") << "the region is still set";

    // A window narrower than the screen cannot use the terminal's region: its cells are sent.
    screen.setWindow(5, 6, 29, 8);
    screen.write("\r\n\r\n\r\nX");
    out = console.present(screen);
    EXPECT_EQ(out.find("r\x1b"), std::string::npos) << "no scroll region set: " << out;
    EXPECT_NE(printedText(out).find('X'), std::string::npos);
}

} // namespace

} // namespace vektnc
