// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// PC text attributes as terminal renditions (SGR): the 16 foreground and 8 background colours
// and blink as far as the terminal has them, written as the least change from what it uses.

#include <cstdint>
#include <optional>
#include <string>

namespace vektnc {

enum class ColourStyle {
    Bright16,      // 16 colours or more: bright ones as SGR 90-97 (xterm, VTE, tmux)
    BoldForBright, // 8 colours: bright ones as bold with 30-37 (the Linux console, screen)
    Monochrome,    // none: bright as bold, a coloured background as reverse video (a VT100)
};

struct RenditionStyle {
    ColourStyle colours = ColourStyle::Bright16;
    bool blink = true; // the terminal can blink
};

struct Rendition {
    int foreground = 39; // SGR colour numbers
    int background = 49;
    bool bold = false;
    bool blink = false;
    bool reverse = false;
    friend bool operator==(const Rendition&, const Rendition&) = default;
};

// `shellColours` renders light grey and the black background as the terminal's own default
// colours, for text that stays in the user's shell.
Rendition RenditionOf(std::uint8_t attribute, RenditionStyle style, bool shellColours = false);

// Appends the SGR sequence that changes `from` (nullopt: not known) into `to`; nothing when
// they are the same.
void AppendRendition(std::string& out, const std::optional<Rendition>& from, const Rendition& to);

} // namespace vektnc
