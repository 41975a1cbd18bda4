#pragma once
// PC text attributes as terminal renditions (SGR): the 16 foreground and 8 background colours
// and blink, written as the least change from what the terminal already uses.

#include <cstdint>
#include <optional>
#include <string>

namespace vektnc {

enum class ColourStyle {
    Bright16,      // bright colours as SGR 90-97 (xterm, VTE, tmux, screen)
    BoldForBright, // bright colours as bold with 30-37 (the Linux console)
};

ColourStyle colourStyleForTerm(const char* term);

struct Rendition {
    int foreground = 39; // SGR colour numbers
    int background = 49;
    bool bold = false;
    bool blink = false;
    friend bool operator==(const Rendition&, const Rendition&) = default;
};

// `shellColours` renders light grey and the black background as the terminal's own default
// colours, for text that stays in the user's shell.
Rendition renditionOf(std::uint8_t attribute, ColourStyle style, bool shellColours = false);

// Appends the SGR sequence that changes `from` (nullopt: not known) into `to`; nothing when
// they are the same.
void appendRendition(std::string& out, const std::optional<Rendition>& from, const Rendition& to);

} // namespace vektnc
