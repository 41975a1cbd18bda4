// SPDX-License-Identifier: GPL-2.0-or-later
#include "files/recorder_notice.h"
#include "files/text_files.h"
#include "picker/picker.h"
#include "platform/terminal/keys.h"
#include "screen/line_input.h"
#include "screen/popup.h"
#include "screen/windows.h"
#include "state/context.h"
#include "text/text_case.h"

#include <algorithm>

namespace vektnc {

namespace {
constexpr int LinesPerPause = 23;
constexpr std::size_t ViewedLineMax = 255;

// "<S>top, <ENTER> to continue. . ." and the key that answers it; true for S.
bool pauseAsksStop(Context& ctx) {
    Screen& screen = ctx.screen;
    screen.textColor(PcColour::Yellow);
    screen.write("<S>top, <ENTER> to continue. . .");
    screen.textColor(PcColour::White);
    const std::uint8_t key = ReadChoiceKey(ctx.keys, "\rS");
    screen.write(key);
    screen.writeLn();
    return key == 'S';
}

// The file's lines in light cyan, with a pause after every 23 and one at the end; 0, or the
// error number of a read that failed.
int listFile(Context& ctx, DosTextReader& file) {
    Screen& screen = ctx.screen;
    screen.clrScr();
    int count = 0;
    while (!file.atEnd()) {
        screen.textColor(PcColour::LightCyan);
        screen.writeLn(file.readLine(ViewedLineMax));
        if (++count == LinesPerPause) {
            if (pauseAsksStop(ctx)) return 0;
            count = 0;
        }
    }
    if (file.error() != 0) return file.error();
    pauseAsksStop(ctx);
    return 0;
}
} // namespace

void ViewTextFile(Context& ctx) {
    Screen& screen = ctx.screen;
    const int x = screen.whereX(), y = screen.whereY();
    SaveScreen(screen);
    // Only the rows the save slot keeps are cleared: in the 50-line mode the rows below stay
    // as they are, since nothing would bring them back.
    const TextWindow terminal = screen.window();
    screen.setWindow(terminal.left, terminal.top, terminal.right, std::min(terminal.bottom, 25));
    screen.clrScr();
    screen.setWindow(1, 1, ScreenColumns, 24);
    screen.clrScr();
    // The start-up layout: five columns over the whole screen, wide enough for the title.
    SetPickerLayout(ctx.pickerLayout, 1, 1, 24, 5, 112, 31, 1);
    const PickResult picked = PickFile(
        ctx, "Type the filename or use the arrow keypad to view.  Press <ESC> to Exit", "*.*", 0);
    int openError = 0, readError = 0;
    if (!picked.name.empty()) {
        if (std::optional<DosTextReader> file = DosTextReader::open(
                picked.name, DosTextReader::ReadErrors::EndTheFile, &openError)) {
            readError = listFile(ctx, *file);
        }
    }
    ClosePopup(screen);
    RestoreTerminalWindow(screen);
    screen.gotoXY(x, y);
    ReportPickFailure(ctx, picked);
    if (openError != 0) {
        RecorderFailureNotice(ctx, "Text file " + UpperCase(picked.name), openError, "not shown");
    } else if (readError != 0) {
        RecorderFailureNotice(ctx, "Text file " + UpperCase(picked.name), readError,
                              "the rest is not shown");
    }
}

} // namespace vektnc
