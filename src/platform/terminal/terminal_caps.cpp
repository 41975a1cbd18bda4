// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/terminal/terminal_caps.h"

#include <cstdlib>
#include <langinfo.h>
#include <term.h>

namespace vektnc {

namespace {
// terminfo's delays ("$<5>") are for terminals of the past; they would be sent as text here.
std::string withoutPadding(const char* text) {
    std::string out;
    for (const char* c = text; *c != '\0'; ++c) {
        if (c[0] == '$' && c[1] == '<') {
            const char* end = c + 2;
            while (*end != '\0' && *end != '>') ++end;
            if (*end == '>') {
                c = end;
                continue;
            }
        }
        out += *c;
    }
    return out;
}

std::string stringCap(const char* name) {
    const char* value = tigetstr(name);
    if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return {};
    return withoutPadding(value);
}

// What is taken of a terminal that terminfo does not know: an xterm of today.
TerminalCaps ansiTerminal() {
    TerminalCaps caps;
    caps.enterAltScreen = "\x1b[?1049h";
    caps.leaveAltScreen = "\x1b[?1049l";
    caps.wrapOff = "\x1b[?7l";
    caps.wrapOn = "\x1b[?7h";
    caps.keypadNormal = "\x1b[?1l\x1b>";
    caps.cursorHidden = "\x1b[?25l";
    caps.cursorShown = "\x1b[?25h";
    caps.scrollRegion = "\x1b[%i%p1%d;%p2%dr";
    caps.scrollUp.assign(1, '\n');
    caps.scrollDown = "\x1bM";
    caps.lineDrawing = {"``aaffggjjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~", "\x1b(0", "\x1b(B"};
    return caps;
}

TerminalCaps fromTerminfo(std::string_view term) {
    int error = 0;
    const std::string name(term);
    if (name.empty() || setupterm(name.c_str(), -1, &error) != 0) return ansiTerminal();
    TerminalCaps caps;
    const int colours = tigetnum("colors");
    caps.rendition.colours = colours >= 16  ? ColourStyle::Bright16
                             : colours >= 8 ? ColourStyle::BoldForBright
                                            : ColourStyle::Monochrome;
    caps.rendition.blink = !stringCap("blink").empty();
    caps.enterAltScreen = stringCap("smcup");
    caps.leaveAltScreen = stringCap("rmcup");
    caps.enableLineDrawing = stringCap("enacs");
    caps.lineDrawing = {stringCap("acsc"), stringCap("smacs"), stringCap("rmacs")};
    caps.wrapOff = stringCap("rmam");
    caps.wrapOn = stringCap("smam");
    caps.keypadNormal = stringCap("rmkx");
    caps.cursorHidden = stringCap("civis");
    caps.cursorShown = stringCap("cnorm");
    caps.scrollRegion = stringCap("csr");
    caps.scrollUp = stringCap("ind");
    caps.scrollDown = stringCap("ri");
    caps.scrollUpBy = stringCap("indn");
    caps.scrollDownBy = stringCap("rin");
    caps.backgroundErase = tigetflag("bce") > 0;
    del_curterm(cur_term);
    return caps;
}
} // namespace

TerminalCaps TerminalCapsFor(std::string_view term, std::string_view codeset) {
    TerminalCaps caps = fromTerminfo(term);
    caps.charset = LocaleCharset::named(codeset);
    if (caps.charset.utf8()) caps.lineDrawing = {};
    caps.glyphs = GlyphSet(caps.charset, caps.lineDrawing);
    caps.linuxConsole = term == "linux" || term.starts_with("linux-");
    // On the console Esc is pressed before F1 ... F10 for Alt with them: it waits for a key.
    caps.escapeMs = caps.linuxConsole ? 500 : 40;
    return caps;
}

TerminalCaps ReadTerminalCaps() {
    const char* term = std::getenv("TERM");
    TerminalCaps caps = TerminalCapsFor(term != nullptr ? term : "", nl_langinfo(CODESET));
    // Inside tmux or screen, TERM may name the terminal outside (xterm) whose erasing in the
    // current background the multiplexer does not copy: rows it scrolls in are painted afresh.
    if (std::getenv("TMUX") != nullptr || std::getenv("STY") != nullptr)
        caps.backgroundErase = false;
    caps.escapeMs = EscapeDelayFromEnvironment(caps.escapeMs);
    return caps;
}

int EscapeDelayFromEnvironment(int fallback) {
    const char* value = std::getenv("ESCDELAY");
    if (value == nullptr || *value == '\0') return fallback;
    char* end = nullptr;
    const long ms = std::strtol(value, &end, 10);
    if (*end != '\0' || ms < 0 || ms > 10000) return fallback;
    return static_cast<int>(ms);
}

std::string Expand(const std::string& capability, int first, int second) {
    if (capability.empty()) return {};
    const char* text = tiparm(capability.c_str(), first, second);
    return text != nullptr ? withoutPadding(text) : std::string();
}

} // namespace vektnc
