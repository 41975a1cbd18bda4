// SPDX-License-Identifier: GPL-2.0-or-later
// The bytes the session and the console send, per terminal and locale, as terminfo describes
// the terminal: colours, blink, the alternate screen, line drawing and the glyphs.

#include "platform/terminal/terminal_caps.h"
#include "platform/terminal/terminal_console.h"
#include "platform/terminal/terminal_session.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <ostream>
#include <unistd.h>
#include <vector>

namespace vektnc {

namespace {

struct CapsCase {
    const char* term;
    const char* codeset;
    std::string enter;
    std::string restore;
    // The start of a whole paint of one row: a double frame in white on blue, é in yellow,
    // a blinking light red X, a light shade in grey on red, then blanks.
    std::string paint;
};

void PrintTo(const CapsCase& c, std::ostream* os) {
    *os << "TERM=" << c.term << " in " << c.codeset;
}

std::string paintOneRow(const TerminalCaps& caps) {
    int fds[2];
    if (pipe2(fds, O_NONBLOCK) != 0) return {};
    std::string out;
    {
        TerminalSession session(caps, fds[0], fds[1]); // not a terminal: it only paints
        TerminalConsole console(session);
        std::vector<Cell> cells(ScreenColumns);
        const Cell head[] = {{0xC9, 0x1F}, {0xCD, 0x1F}, {0xBB, 0x1F},
                             {0x82, 0x0E}, {'X', 0x8C},  {0xB0, 0x47}};
        std::copy(std::begin(head), std::end(head), cells.begin());
        console.present(ScreenPicture{cells.data(), 1, 1, 1, false, 0});
        char buffer[4096];
        for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) out.append(buffer, n);
    }
    close(fds[0]);
    close(fds[1]);
    return out;
}

const std::string Clear = "\x1b[0m\x1b[H\x1b[2J";
const std::string Utf8Head = "\xe2\x95\x94\xe2\x95\x90\xe2\x95\x97";
const std::string Bright16Utf8 =
    Clear + "\x1b[97;44m" + Utf8Head +
    "\x1b[93;40m\xc3\xa9\x1b[5;91mX\x1b[25;37;41m\xe2\x96\x91\x1b[40m ";
const std::string Bold8Utf8 =
    Clear + "\x1b[1;37;44m" + Utf8Head +
    "\x1b[33;40m\xc3\xa9\x1b[5;31mX\x1b[22;25;37;41m\xe2\x96\x91\x1b[40m ";
// In the C locale: frames in the line-drawing set, é as e.
const std::string ShiftOutC = Clear + "\x0f\x1b[1;37;44m\x0elqk\x1b[33;40m\x0f"
                                      "e\x1b[5;31mX\x1b[22;25;37;41m\x0e"
                                      "a\x1b[40m\x0f ";

class Caps : public testing::TestWithParam<CapsCase> {};

TEST_P(Caps, SessionAndPaintSpeakTheTerminalsOwnSequences) {
    const CapsCase& c = GetParam();
    const TerminalCaps caps = TerminalCapsFor(c.term, c.codeset);
    EXPECT_EQ(SessionEnterSequence(caps), c.enter);
    EXPECT_EQ(SessionRestoreSequence(caps), c.restore);
    const std::string paint = paintOneRow(caps);
    EXPECT_EQ(paint.substr(0, c.paint.size()), c.paint);
    EXPECT_EQ(paint.substr(paint.size() - caps.cursorHidden.size()), caps.cursorHidden);
}

const std::string XtermEnter = "\x1b[?1049h\x1b[22;0;0t\x1b[?7l\x1b[?1l\x1b>\x1b[?1036h";
const std::string XtermRestore = "\x1b[?12l\x1b[?25h\x1b[?7h\x1b[?1036l\x1b[?1049l\x1b[23;0;0t";
const std::string TmuxEnter = "\x1b[?1049h\x1b(B\x1b)0\x1b[?1l\x1b>\x1b[?1036h";
const std::string TmuxRestore = "\x1b[34h\x1b[?25h\x1b[?1036l\x1b[?1049l";
// Neither the console nor a VT100 has an alternate screen: the way out clears the screen, so
// that a farewell printed then shows once.
const std::string LinuxEnter = "\x1b)0\x1b[?7l\x1b[?1036h";
const std::string LinuxRestore = "\x1b[?25h\x1b[?0c\x1b[?7h\x1b[?1036l\x1b[H\x1b[2J";
const std::string Vt100Enter = "\x1b(B\x1b)0\x1b[?7l\x1b[?1l\x1b>\x1b[?1036h";
const std::string Vt100Restore = "\x1b[?7h\x1b[?1036l\x1b[H\x1b[2J";

INSTANTIATE_TEST_SUITE_P(
    TermsAndLocales, Caps,
    testing::Values(
        CapsCase{"xterm-256color", "UTF-8", XtermEnter, "\x1b[r\x1b[0m" + XtermRestore,
                 Bright16Utf8},
        CapsCase{"xterm-256color", "ANSI_X3.4-1968", XtermEnter,
                 "\x1b[r\x1b[0m\x1b(B" + XtermRestore,
                 Clear + "\x1b(B\x1b[97;44m\x1b(0lqk\x1b[93;40m\x1b(Be\x1b[5;91mX\x1b[25;37;41m"
                         "\x1b(0a\x1b[40m\x1b(B "},
        CapsCase{"tmux-256color", "UTF-8", TmuxEnter, "\x1b[r\x1b[0m" + TmuxRestore, Bright16Utf8},
        CapsCase{"tmux-256color", "ANSI_X3.4-1968", TmuxEnter, "\x1b[r\x1b[0m\x0f" + TmuxRestore,
                 Clear + "\x0f\x1b[97;44m\x0elqk\x1b[93;40m\x0f"
                         "e\x1b[5;91mX\x1b[25;37;41m\x0e"
                         "a\x1b[40m\x0f "},
        CapsCase{"screen", "UTF-8", TmuxEnter, "\x1b[r\x1b[0m" + TmuxRestore, Bold8Utf8},
        CapsCase{"screen", "ANSI_X3.4-1968", TmuxEnter, "\x1b[r\x1b[0m\x0f" + TmuxRestore,
                 ShiftOutC},
        CapsCase{"linux", "UTF-8", LinuxEnter, "\x1b[r\x1b[0m" + LinuxRestore, Bold8Utf8},
        CapsCase{"linux", "ANSI_X3.4-1968", LinuxEnter, "\x1b[r\x1b[0m\x0f" + LinuxRestore,
                 ShiftOutC},
        // No colours: bright as bold, a background as reverse video, attributes turned off
        // by a reset.
        CapsCase{"vt100", "UTF-8", Vt100Enter, "\x1b[r\x1b[0m" + Vt100Restore,
                 Clear + "\x1b[1;7m" + Utf8Head +
                     "\x1b[0;1m\xc3\xa9\x1b[5mX\x1b[0;7m\xe2\x96\x91\x1b[0m "},
        CapsCase{"vt100", "ANSI_X3.4-1968", Vt100Enter, "\x1b[r\x1b[0m\x0f" + Vt100Restore,
                 Clear + "\x0f\x1b[1;7m\x0elqk\x1b[0;1m\x0f"
                         "e\x1b[5mX\x1b[0;7m\x0e"
                         "a\x1b[0m\x0f "}),
    [](const auto& info) {
        std::string name = std::string(info.param.term) + "_" + info.param.codeset;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        return name;
    });

TEST(Caps, WhatTerminfoTellsOfColoursBlinkAndScrolling) {
    const TerminalCaps xterm = TerminalCapsFor("xterm-256color", "UTF-8");
    EXPECT_EQ(xterm.rendition.colours, ColourStyle::Bright16);
    EXPECT_TRUE(xterm.backgroundErase);
    EXPECT_EQ(Expand(xterm.scrollRegion, 4, 24), "\x1b[5;25r");
    EXPECT_EQ(Expand(xterm.scrollUpBy, 3), "\x1b[3S");
    EXPECT_EQ(Expand(xterm.scrollDownBy, 2), "\x1b[2T");
    const TerminalCaps linux = TerminalCapsFor("linux", "UTF-8");
    EXPECT_EQ(linux.rendition.colours, ColourStyle::BoldForBright);
    EXPECT_TRUE(linux.linuxConsole);
    EXPECT_GT(linux.escapeMs, 200) << "Esc then F1 must be able to make Alt-F1";
    EXPECT_TRUE(linux.scrollUpBy.empty());
    EXPECT_EQ(linux.scrollUp, "\n");
    const TerminalCaps vt100 = TerminalCapsFor("vt100", "UTF-8");
    EXPECT_EQ(vt100.rendition.colours, ColourStyle::Monochrome);
    EXPECT_EQ(Expand(vt100.scrollDown, 0), "\x1bM") << "terminfo's padding is taken out";
    EXPECT_FALSE(TerminalCapsFor("screen", "UTF-8").backgroundErase);
    // A terminal terminfo does not know is taken as an ANSI one.
    const TerminalCaps unknown = TerminalCapsFor("no-such-terminal", "UTF-8");
    EXPECT_EQ(unknown.enterAltScreen, "\x1b[?1049h");
    EXPECT_FALSE(unknown.scrollRegion.empty());
}

TEST(LocaleCharset, EightBitSetsMapToTheirCp437Characters) {
    const LocaleCharset latin1 = LocaleCharset::named("ISO-8859-1");
    EXPECT_FALSE(latin1.utf8());
    EXPECT_EQ(latin1.cp437OfByte(0xE9), 0x82);         // é
    EXPECT_EQ(latin1.cp437OfByte(0xF8), std::nullopt); // ø: the PC has none
    EXPECT_EQ(latin1.byteOfCp437(0x82), 0xE9);
    EXPECT_EQ(latin1.byteOfCp437(0xC9), std::nullopt); // ╔ is not Latin-1
    const LocaleCharset koi8 = LocaleCharset::named("KOI8-R");
    EXPECT_EQ(koi8.cp437OfByte(0x80), 0xC4); // KOI8-R's ─ is the PC's
    const LocaleCharset ascii = LocaleCharset::named("ANSI_X3.4-1968");
    EXPECT_EQ(ascii.cp437OfByte(0xE9), std::nullopt);
    EXPECT_TRUE(LocaleCharset::named("utf8").utf8());
}

TEST(GlyphSet, OutsideUtf8TheLocalesOwnCharacterComesBeforeAStandIn) {
    const LocaleCharset latin1 = LocaleCharset::named("ISO-8859-1");
    const GlyphSet glyphs(latin1, {"qqxx", "<on>", "<off>"});
    std::string out;
    bool alternate = false;
    for (std::uint8_t code : {0x82, 0xCD, 0xBA, 0xC5, 0x01, 0x41})
        glyphs.append(out, alternate, code);
    glyphs.leaveAlternate(out, alternate);
    // é in Latin-1; ═ and ║ as the set's lines; ┼ has no letter in this set: a stand-in.
    EXPECT_EQ(out, "\xe9<on>qx<off>+@A");
}

} // namespace

} // namespace vektnc
