#include "platform/shell_picture.h"
#include "platform/terminal_console.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace vektnc {

namespace {

std::string Drain(int fd) {
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, n);
    return text;
}

// What a terminal would print, without the control sequences.
std::string Printed(const std::string& output) {
    std::string text;
    for (std::size_t i = 0; i < output.size(); ++i) {
        if (output[i] != '\x1b') {
            text += output[i];
            continue;
        }
        ++i; // ESC [ parameters final
        while (i + 1 < output.size() && (output[i + 1] < 0x40 || output[i + 1] > 0x7E)) ++i;
        ++i;
    }
    return text;
}

TEST(TerminalConsole, SendsOnlyTheCellsThatChanged) {
    int fds[2];
    ASSERT_EQ(pipe2(fds, O_NONBLOCK), 0);
    {
        TerminalSession session(fds[0], fds[1]);
        TerminalConsole console(session, ColourStyle::Bright16);
        std::vector<Cell> cells(ScreenColumns * 25);
        ScreenPicture picture{cells.data(), 25, 1, 1, true, 0};
        console.present(picture);
        EXPECT_EQ(Printed(Drain(fds[0])), std::string(ScreenColumns * 25, ' '));

        console.present(picture);
        EXPECT_EQ(Drain(fds[0]), "");

        cells[5 * ScreenColumns + 10] = {0xC9, 0x1E};
        picture.bells = 2;
        const std::string out = Drain((console.present(picture), fds[0]));
        EXPECT_EQ(Printed(out), "\xe2\x95\x94\a\a");
        EXPECT_NE(out.find("\x1b[6;11H"), std::string::npos) << "not painted at row 6 column 11";

        // The picture kept after exit waits for the session to give the terminal back.
        console.keepAfterExit(picture);
        EXPECT_EQ(Drain(fds[0]), "");
    }
    EXPECT_EQ(Printed(Drain(fds[0])),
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
    EXPECT_EQ(shellPictureText(picture, ColourStyle::Bright16),
              "Hello\n\n\x1b[93;44mB\x1b[91;49m\xc3\xa9\x1b[0m\n  \x1b[30;44m \x1b[0m\n");
    EXPECT_EQ(shellPictureText(picture, ColourStyle::BoldForBright),
              "Hello\n\n\x1b[1;33;44mB\x1b[31;49m\xc3\xa9\x1b[0m\n  \x1b[30;44m \x1b[0m\n");
}

} // namespace

} // namespace vektnc
