// SPDX-License-Identifier: GPL-2.0-or-later
#include "help/help_title.h"
#include "platform/terminal/keys.h"
#include "screen/popup.h"
#include "screen/windows.h"
#include "state/context.h"

#include <array>
#include <string>
#include <string_view>

namespace vektnc {

namespace {
// Draws the key help as a pop-up over the terminal and holds it there until Esc. ShowHelp goes
// through a fixed table, and writeKeyLine pads each row so that both key names end in fixed
// columns with a separator between them. The table is display text alone: no key gets its action
// here, so a changed key needs its row edited by hand.
struct KeyLine {
    std::string_view leftKey, leftLabel, rightKey, rightLabel;
};

constexpr std::array<KeyLine, 11> KeyLines{{
    {"Alt-H/F1", "This Help Screen", "ALT-C", "Clear Screen"},
    {"ALT-P", "Connect to PBBS", "ALT-M", "MHEARD List"},
    {"CTL-D", "DOS Shell", "CTL-K", "NODEHEARD List"},
    {"CTL-P", "Open Print Log", "ALT-S", "Send Textfile"},
    {"ALT-L", "Open Logfile", "ALT-R", "Receive Textfile"},
    {"ALT-V", "View a Textfile", "CTL-R", "Redraw Screen"},
    {"ALT-E", "Run Editor", "CTL-T", "Callbook Lookup"},
    {"ALT-N", "Greet Station", "ALT-F", "Change Streams"},
    {"ALT-I", "Mini Menu Commands", "ALT- -", "Show Macro Keys"},
    {"ALT-Z", "Toggle 25/50 Line Mode", "ALT-W", "String Alert"},
    {"F2", "Station ID Options", "F10", "Remote Mode"},
}};

// Columns inside the pop-up: the key names end at these, the separator stands between.
constexpr std::size_t LeftKeyEnd = 8;
constexpr std::size_t SeparatorColumn = 36;
constexpr std::size_t RightKeyEnd = 44;
constexpr std::size_t EntryGlue = 3; // " : "

void writeInColour(Context& ctx, PcColour colour, std::string_view text) {
    ctx.screen.textColor(colour);
    ctx.screen.write(text);
}

std::string spaces(std::size_t count) {
    return std::string(count, ' ');
}

// Key name in white, " : " in light green, label in light cyan.
void writeEntry(Context& ctx, std::string_view key, std::string_view label) {
    writeInColour(ctx, PcColour::White, key);
    writeInColour(ctx, PcColour::LightGreen, " : ");
    writeInColour(ctx, PcColour::LightCyan, label);
}

// The padding is worked out in unsigned numbers, so an entry that is too long wraps to a huge
// count instead of going negative: a left key may have 8 characters, a left label 24, a right key
// 7. For ALT-P, 3 blanks bring the key's end to column 8, the 15-character label ends at 26, and 9
// blanks lead up to the separator in column 36.
void writeKeyLine(Context& ctx, const KeyLine& line) {
    ctx.screen.write(spaces(LeftKeyEnd - line.leftKey.size()));
    writeEntry(ctx, line.leftKey, line.leftLabel);
    const std::size_t leftEnd = LeftKeyEnd + EntryGlue + line.leftLabel.size();
    ctx.screen.write(spaces(SeparatorColumn - 1 - leftEnd));
    writeInColour(ctx, PcColour::Cyan, "\xba ");
    ctx.screen.write(spaces(RightKeyEnd - (SeparatorColumn + 1) - line.rightKey.size()));
    writeEntry(ctx, line.rightKey, line.rightLabel);
    ctx.screen.writeLn();
}
} // namespace

// The fifteen lines of help fill an inside of fifteen rows (screen rows 6-20), so that none
// scrolls out of sight.
void ShowHelp(Context& ctx) {
    Screen& screen = ctx.screen;
    OpenPopup(ctx.screen, 5, 5, 75, 21, PopupFrameAttr, 4);
    HideCursor(ctx.screen);
    screen.textBackground(PcColour::Blue);
    screen.clrScr();

    writeInColour(ctx, PcColour::White, "             VEK TNC Terminal");
    writeInColour(ctx, PcColour::Yellow, "  -  written by KORVAN");
    screen.writeLn();
    screen.writeLn();
    for (const KeyLine& line : KeyLines) writeKeyLine(ctx, line);
    screen.writeLn();
    // No line end follows: this is the last of the fifteen rows, and one more would scroll the
    // title away.
    writeInColour(ctx, PcColour::White,
                  "     ALT-X to Exit Program" + spaces(12) + "  Press ESC to Quit Help Menu");

    for (;;) {
        const std::uint8_t key = ctx.readKey();
        if (key == Key::Extended) {
            // An extended key takes two reads; the second is dropped here so that its code cannot
            // pass for a key of its own, such as Esc.
            ctx.readKey();
        } else if (key == Key::Esc) {
            break;
        }
    }
    ClosePopup(ctx.screen);
    ShowCursor(ctx.screen);
}

} // namespace vektnc
