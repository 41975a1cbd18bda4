// SPDX-License-Identifier: GPL-2.0-or-later
#include "stations/station_database.h"

#include "screen/line_input.h"
#include "screen/popup.h"
#include "screen/windows.h"
#include "state/context.h"
#include "stations/station_actions.h"
#include "stations/station_record.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace vektnc {

namespace {
constexpr int NoticeLeft = 10, NoticeTop = 6, NoticeBottom = 8;
// The longest text puts the right edge of the box on the last screen column: with 80 columns the
// text may have 68 characters, and 10 + 68 + 2 is 80.
constexpr std::size_t NoticeMaxText = ScreenColumns - NoticeLeft - 2;
} // namespace

void StationNotice(Context& ctx, std::string_view text) {
    text = text.substr(0, NoticeMaxText);
    // Inside the frame the box is one column wider than the text, so writing it does not fill the
    // single row to its end.
    OpenPopup(ctx.screen, NoticeLeft, NoticeTop, NoticeLeft + static_cast<int>(text.size()) + 2,
              NoticeBottom, PopupFrameAttr, 2);
    ctx.screen.textColor(PcColour::LightRed);
    ctx.screen.write(text);
    ctx.delay(3000);
    ClosePopup(ctx.screen);
}

void StationFileNotice(Context& ctx, int error) {
    if (error == ENOENT) {
        StationNotice(ctx, " STATION.DAT file doesn't exist!");
    } else {
        StationNotice(ctx, std::string(" STATION.DAT not changed: ") + std::strerror(error));
    }
}

// In a window 40 columns wide, with the cursor in column 1 and a label of 12 characters, 27 are
// left for typing: 39 columns in all.
std::string StationPrompt(Context& ctx, std::string_view label, PcColour typedColour) {
    Screen& screen = ctx.screen;
    // Typing stops one column short of the edge, so that the echo never wraps.
    const int room = screen.window().width() - screen.whereX() - static_cast<int>(label.size());
    // A label too long for the row gives a negative room, which would turn into a huge limit as an
    // unsigned size; it is held at 0.
    return PromptLine(screen, ctx.keys, label, static_cast<std::size_t>(std::max(room, 0)),
                      typedColour);
}

void StationIdOptions(Context& ctx) {
    Screen& screen = ctx.screen;
    OpenPopup(ctx.screen, 5, 5, 60, 14, PopupFrameAttr, 2);
    screen.textColor(PcColour::Yellow);
    screen.writeLn("          Station ID Options");
    screen.writeLn();
    const std::pair<const char*, const char*> options[] = {
        {"A", "dd Stations"}, {"D", "elete Stations"}, {"E", "dit Stations"}, {"Q", "uit"}};
    for (const auto& [key, label] : options) {
        screen.write("    ");
        WriteKeyLabel(ctx.screen, key, label);
    }
    screen.writeLn();
    screen.textColor(PcColour::LightCyan);
    screen.write(" Choice : ");
    // The string is in two pieces because A, D and E are hexadecimal digits: written together,
    // they would be read as part of the \x1b escape.
    const std::uint8_t choice = ReadChoiceKey(ctx.keys, "\r\x1b"
                                                        "ADEQ");
    // The menu is taken down before the action runs, as each action opens its own pop-up. Return,
    // Esc and Q match no case and simply leave.
    ClosePopup(ctx.screen);
    switch (choice) {
    case 'A': AddStation(ctx); break;
    case 'D': DeleteStation(ctx); break;
    case 'E': EditStation(ctx); break;
    default: break;
    }
}

} // namespace vektnc
