// SPDX-License-Identifier: GPL-2.0-or-later
#include "files/recorder_notice.h"
#include "files/recorders.h"
#include "files/recorders_internal.h"
#include "files/text_files.h"
#include "picker/picker.h"
#include "screen/line_input.h"
#include "screen/popup.h"
#include "screen/windows.h"
#include "state/context.h"
#include "text/text_case.h"
#include "tones/tones.h"

#include <cerrno>
#include <cstring>

namespace vektnc {

namespace {
constexpr int TxFieldRow = 3, TxFieldColumn = 22, TxFieldWidth = 12;
constexpr std::size_t SentLineMax = 80;

void putCursor(Screen& screen, int x, int y) {
    RestoreTerminalWindow(screen);
    screen.gotoXY(x, y);
}

// At the top of the terminal window, where the send stands when the file fails it.
void notOpened(Screen& screen, const std::string& name, int error) {
    screen.textColor(PcColour::LightRed);
    screen.write("*** ");
    screen.textColor(PcColour::LightMagenta);
    screen.write(name);
    screen.textColor(PcColour::LightCyan);
    if (error == ENOENT) {
        screen.writeLn(" Was not found!");
    } else {
        screen.writeLn(std::string(" Cannot be read: ") + std::strerror(error));
    }
}

bool askDisplay(Context& ctx) {
    Screen& screen = ctx.screen;
    OpenPopup(screen, 5, 6, 33, 8, PopupFrameAttr, 2);
    screen.clrScr();
    const std::uint8_t answer = PromptChoice(screen, ctx.keys, " Display to Screen? ", "YN", true);
    screen.write(answer);
    screen.writeLn();
    ClosePopup(screen);
    return answer == 'Y';
}
} // namespace

void SendTextFile(Context& ctx) {
    Screen& screen = ctx.screen;
    const int x = screen.whereX(), y = screen.whereY();
    screen.setWindow(1, 1, ScreenColumns, 24);
    SetPickerLayout(ctx.pickerLayout, 5, 15, 10, 3, 112, 31, 1);
    const PickResult picked = PickFile(ctx, "Please select a textfile to send.", "*.*", 0);
    if (picked.name.empty()) {
        putCursor(screen, x, y);
        ReportPickFailure(ctx, picked);
        return;
    }
    const std::string shownName = UpperCase(picked.name);
    RestoreTerminalWindow(screen);
    // The picked file itself, even where another differs from its name in case only; the log's
    // waiting lines are written first, so that a sent log holds them.
    FlushRecorders(ctx);
    int openError = 0;
    std::optional<DosTextReader> file =
        DosTextReader::open(picked.name, DosTextReader::ReadErrors::EndTheFile, &openError);
    if (!file) {
        notOpened(screen, shownName, openError);
        putCursor(screen, x, y);
        return;
    }
    // What is sent is the file as it stands now, even when it is the log or the capture file
    // that the lines sent are also written to.
    file->endAtCurrentSize();
    const bool display = askDisplay(ctx);
    WriteStatusField(screen, TxFieldColumn, TxFieldRow, [&] {
        screen.textColor(PcColour::LightMagenta);
        screen.write(FieldName(shownName, TxFieldWidth));
    });
    putCursor(screen, x, y);

    const std::uint8_t port = ctx.port();
    while (!file->atEnd()) {
        const std::string line = file->readLine(SentLineMax);
        ctx.com.comWriteLine(port, line);
        if (display) screen.writeLn(line);
        RecordSentLine(ctx, line);
    }
    ctx.com.comWriteChar(port, 13);
    const int readError = file->error();
    file.reset();
    // The cursor stays after the text shown (the status field keeps it), so that what comes
    // next does not write over that text.
    EraseField(ctx, TxFieldColumn, TxFieldRow, TxFieldWidth);
    if (readError != 0) {
        RecorderFailureNotice(ctx, "Text file " + shownName, readError, "the rest is not sent");
        return;
    }
    RisingTones(ctx);
}

} // namespace vektnc
