// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// What the user's terminal can do, read once at start from its terminfo entry (TERM) and from
// the locale's character set: colours and blink, the alternate screen, the character set and
// its line drawing, scrolling, and the Escape key's wait. Cursor addressing and renditions are
// the ANSI ones, which every terminal in use speaks.

#include "platform/terminal/glyph_set.h"
#include "platform/terminal/locale_charset.h"
#include "platform/terminal/rendition.h"

#include <string>
#include <string_view>

namespace vektnc {

struct TerminalCaps {
    RenditionStyle rendition;
    LocaleCharset charset;
    AlternateCharset lineDrawing;
    GlyphSet glyphs;

    // Sequences sent as they are (terminfo's padding taken out); empty where there is none.
    std::string enterAltScreen, leaveAltScreen; // smcup, rmcup
    std::string enableLineDrawing;              // enacs
    std::string wrapOff, wrapOn;                // rmam, smam
    std::string keypadNormal;                   // rmkx
    std::string cursorHidden, cursorShown;      // civis, cnorm

    // Parameterised sequences, expanded by Expand(): the scroll region (top and bottom row,
    // 0-based), and scrolling by one line or by n; empty where there is none.
    std::string scrollRegion;             // csr
    std::string scrollUp, scrollDown;     // ind, ri
    std::string scrollUpBy, scrollDownBy; // indn, rin
    bool backgroundErase = false;         // bce: new lines take the current background

    bool linuxConsole = false; // Alt-F1 ... Alt-F10 switch consoles there
    int escapeMs = 40;         // how long a lone ESC waits for the rest of a key
};

// The terminal of TERM in the locale's set (nl_langinfo(CODESET), after setlocale), with the
// Escape wait of ESCDELAY where it is set.
TerminalCaps ReadTerminalCaps();

// ESCDELAY, the escape time in milliseconds as curses programs take it; `fallback` when it is
// unset or not a number from 0 to 10000.
int EscapeDelayFromEnvironment(int fallback);
// The terminal `term` in the set `codeset`; an unknown terminal is taken as an ANSI one with 16
// colours and the alternate screen.
TerminalCaps TerminalCapsFor(std::string_view term, std::string_view codeset);

// A parameterised sequence with its numbers filled in.
std::string Expand(const std::string& capability, int first, int second = 0);

} // namespace vektnc
