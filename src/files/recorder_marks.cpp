// SPDX-License-Identifier: GPL-2.0-or-later
#include "files/recorder_marks.h"

#include "screen/windows.h"
#include "state/context.h"

#include <string>

namespace vektnc {

namespace {
constexpr int MarkRow = 2, MarkColumn = 75, CountColumn = 76;

// Writes `text` at `column` of the row in `colour`; the text colour in force is kept.
void writeField(Context& ctx, int column, PcColour colour, const std::string& text) {
    const std::uint8_t attr = ctx.screen.textAttr();
    WriteStatusField(ctx.screen, column, MarkRow, [&] {
        ctx.screen.textColor(colour);
        ctx.screen.write(text);
    });
    ctx.screen.setTextAttr(attr);
}
} // namespace

void ShowMark(Context& ctx, char letter) {
    writeField(ctx, MarkColumn, PcColour::LightRed, {'\xae', letter, '\xaf'});
}

void EraseMark(Context& ctx) {
    writeField(ctx, MarkColumn, PcColour::LightRed, "   ");
}

void ShowTransmissionCount(Context& ctx) {
    writeField(ctx, CountColumn, PcColour::Yellow,
               std::to_string(ctx.state.recorders.transmissionCount));
}

// Four blanks, and the fifth digit's column too: nothing else writes column 80.
void EraseTransmissionCount(Context& ctx) {
    writeField(ctx, CountColumn, PcColour::Yellow, "     ");
}

} // namespace vektnc
