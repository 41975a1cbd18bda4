// SPDX-License-Identifier: GPL-2.0-or-later
// The faded palette: its colours, and how the console paints it with and without 24-bit
// colour.

#include "platform/terminal/palette.h"
#include "platform/terminal/terminal_caps.h"
#include "platform/terminal/terminal_console.h"
#include "scoped_environment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace vektnc {

namespace {

// Checks the fade arithmetic on single colours and attributes, then what the console writes for a
// faded picture. The colour tests call the palette functions directly. The console tests go
// through painted, which presents one picture into a pipe at several fades and returns the bytes
// of each step, so they compare escape sequences without a real terminal.
TEST(Palette, EveryIntensityIsLoweredByTheFadeDownToZero) {
    EXPECT_EQ(FadedColour(15, 0), (Rgb{255, 255, 255}));
    EXPECT_EQ(FadedColour(1, 0), (Rgb{0, 0, 170}));
    EXPECT_EQ(FadedColour(6, 0), (Rgb{170, 85, 0})) << "brown";
    EXPECT_EQ(FadedColour(14, 21), (Rgb{170, 170, 0}));
    EXPECT_EQ(FadedColour(7, 42), (Rgb{})) << "light grey is gone after 42 steps";
    EXPECT_NE(FadedColour(15, 62), (Rgb{}));
    EXPECT_EQ(FadedColour(15, 63), (Rgb{}));
}

// A colour turns to 0 once its last intensity is used up. At 42 steps the 170 of blue and light
// grey is gone (170 is 42 of 63 steps), while white still has 85 left, so 0x9F becomes 0x8F. The
// blink bit 0x80 is no colour and outlasts even step 63.
TEST(Palette, SixteenColourTerminalsLoseEachColourWhenItsIntensitiesRunOut) {
    EXPECT_EQ(FadedAttribute(0x17, 20), 0x17);
    EXPECT_EQ(FadedAttribute(0x17, 42), 0x00) << "light grey on blue";
    EXPECT_EQ(FadedAttribute(0x9F, 42), 0x8F) << "blinking white on blue keeps its white";
    EXPECT_EQ(FadedAttribute(0x9F, 63), 0x80);
}

// A null pointer is what getenv returns for an unset variable, so it must be accepted and mean no.
TEST(Palette, DirectColourIsTakenWhereColortermSaysSo) {
    EXPECT_TRUE(TakesDirectColour("truecolor"));
    EXPECT_TRUE(TakesDirectColour("24bit"));
    EXPECT_FALSE(TakesDirectColour(nullptr));
    EXPECT_FALSE(TakesDirectColour(""));
    EXPECT_FALSE(TakesDirectColour("yes"));
}

std::string drain(int fd) {
    std::string text;
    char buffer[65536];
    // The pipe is non-blocking: once it is empty, read returns -1 and the loop ends instead of
    // waiting for more.
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, n);
    return text;
}

std::size_t count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// The output of presenting `cells` at fade 0, then at each of `fades`, on a terminal that
// takes 24-bit colour or not.
std::vector<std::string> painted(bool directColour, const std::vector<int>& fades,
                                 std::vector<Cell> cells) {
    ScopedEnvironment environment;
    environment.set("COLORTERM", directColour ? "truecolor" : nullptr);
    int fds[2];
    if (pipe2(fds, O_NONBLOCK) != 0) std::abort();
    std::vector<std::string> out;
    {
        // The inner block destroys the console and session before their descriptors are closed
        // below.
        const TerminalCaps caps = TerminalCapsFor("xterm-256color", "UTF-8");
        TerminalSession session(caps, fds[0], fds[1]);
        TerminalConsole console(session);
        ScreenPicture picture{cells.data(), 25, 1, 1, true, 0};
        console.present(picture);
        // The picture at fade 0 is thrown away, so each string in the result holds just what one
        // change of fade wrote.
        drain(fds[0]);
        for (int fade : fades) {
            picture.paletteFade = fade;
            console.present(picture);
            out.push_back(drain(fds[0]));
        }
    }
    close(fds[0]);
    close(fds[1]);
    return out;
}

// The fades run 21, 21, 63, 0: a change, a repeat that must write nothing, full black, and the way
// back. At 21 steps each intensity loses 85, so white on blue becomes 170,170,170 on 0,0,85.
TEST(TerminalConsole, AFadedPaletteRepaintsEveryCellInItsColoursWithoutClearing) {
    std::vector<Cell> cells(ScreenColumns * 25, Cell{' ', 0x07});
    cells[0] = {'A', 0x1F}; // white on blue
    const auto out = painted(true, {21, 21, 63, 0}, cells);
    EXPECT_EQ(out[0].find("\x1b[2J"), std::string::npos);
    EXPECT_NE(out[0].find("\x1b[0;38;2;170;170;170;48;2;0;0;85mA"), std::string::npos) << out[0];
    // Each rendition holds ";2;" twice, in 38;2 for the foreground and 48;2 for the background, so
    // two renditions make 4.
    EXPECT_EQ(count(out[0], ";2;"), 4u) << "two renditions: one for A, one for the rest";
    EXPECT_EQ(count(out[0], " "), ScreenColumns * 25u - 1) << "every cell again";
    EXPECT_EQ(out[1], "") << "nothing changed";
    EXPECT_NE(out[2].find("\x1b[0;38;2;0;0;0;48;2;0;0;0m"), std::string::npos);
    EXPECT_EQ(out[3].find(";2;"), std::string::npos) << "back to the terminal's colours";
    EXPECT_NE(out[3].find("97;44mA"), std::string::npos) << out[3].substr(0, 40);
}

TEST(TerminalConsole, WithoutDirectColourColoursGoBlackAsTheyRunOut) {
    std::vector<Cell> cells(ScreenColumns * 25, Cell{' ', 0x07});
    cells[0] = {'A', 0x1F};
    // Step 42 takes the 170 of blue and light grey to zero but leaves white 85, so 97 must remain
    // while 44 disappears and the spaces are written with 30, black.
    const auto out = painted(false, {42}, cells);
    EXPECT_EQ(out[0].find(";2;"), std::string::npos);
    EXPECT_NE(out[0].find("97mA"), std::string::npos) << "white stays";
    EXPECT_EQ(out[0].find("44"), std::string::npos) << "blue is gone";
    EXPECT_NE(out[0].find("30m "), std::string::npos) << "light grey is gone";
}

} // namespace

} // namespace vektnc
