/*
 * Draws the status field that the print mark, the string alert mark and the received-line count
 * share, keeping the caller's text colour.
 */
#include "files/recorder_marks.h"

#include "screen/windows.h"
#include "state/context.h"

#include <string>

namespace vektnc {

namespace {
constexpr int MarkRow = 2, MarkColumn = 75, CountColumn = 76;

// «P» or «S».
std::string mark(char letter) {
    return {'\xae', letter, '\xaf'};
}
} // namespace

void ShowTransmissionCount(Context& ctx) {
    const std::uint8_t attr = ctx.screen.textAttr();
    WriteStatusField(ctx.screen, CountColumn, MarkRow, [&] {
        ctx.screen.textColor(PcColour::Yellow);
        ctx.screen.write(std::to_string(ctx.state.recorders.transmissionCount));
    });
    ctx.screen.setTextAttr(attr);
}

void ShowRecorderMarks(Context& ctx) {
    const TerminalState& state = ctx.state;
    const std::uint8_t attr = ctx.screen.textAttr();
    WriteStatusField(ctx.screen, MarkColumn, MarkRow, [&] {
        ctx.screen.textColor(PcColour::LightRed);
        // Printing wins over the string alert when both are on.
        ctx.screen.write(state.recorders.printOn     ? mark('P')
                         : state.alert.stringAlertOn ? mark('S')
                                                     : "   ");
        // Blanks columns 78 to 80, where digits of an earlier count may stand, so the count must
        // be drawn afterwards. A count of 12 then fills 76 and 77, leaving the mark's first
        // character at 75.
        ctx.screen.write("   ");
    });
    ctx.screen.setTextAttr(attr);
    if (state.recorders.counterOn && state.recorders.transmissionCount > 0)
        ShowTransmissionCount(ctx);
}

} // namespace vektnc
