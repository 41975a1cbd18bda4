// SPDX-License-Identifier: GPL-2.0-or-later
#include "files/recorder_notice.h"
#include "files/recorders_internal.h"
#include "files/text_files.h"
#include "picker/picker.h"
#include "screen/line_input.h"
#include "screen/popup.h"
#include "screen/windows.h"
#include "state/context.h"
#include "text/text_case.h"
#include "tones/tones.h"

namespace vektnc {

namespace {
// The name in light magenta, then " (" mark ")" with the mark n (new), o (overwritten) or a
// (appended).
void showCaptureField(Context& ctx, char mark) {
    Screen& screen = ctx.screen;
    WriteStatusField(screen, CaptureFieldColumn, CaptureFieldRow, [&] {
        screen.textColor(PcColour::LightMagenta);
        screen.write(FieldName(ctx.state.recorders.captureFileName.view()));
        screen.textColor(PcColour::White);
        screen.write(" (");
        screen.textColor(PcColour::Yellow);
        screen.write(static_cast<std::uint8_t>(mark));
        screen.textColor(PcColour::White);
        screen.write(")");
    });
}

// An existing file: overwrite (Y or Enter) or append (N); the question cannot be declined.
bool askOverwrite(Context& ctx, const std::string& name) {
    Screen& screen = ctx.screen;
    screen.clrScr();
    WriteColoured(screen, {{PcColour::LightGreen, name},
                           {PcColour::LightCyan, " Exists! Overwrite? "},
                           {PcColour::LightGreen, "["},
                           {PcColour::LightBlue, "Y"},
                           {PcColour::LightGreen, "]"}});
    screen.textColor(PcColour::LightBlue);
    // After "[Y]" is written the cursor stands just past the "]", so two columns back is the Y
    // itself, and the answer is written over it.
    screen.gotoXY(screen.whereX() - 2, screen.whereY());
    const std::uint8_t answer = ReadChoiceKey(ctx.keys, "\rYN");
    screen.write(answer);
    screen.writeLn();
    screen.writeLn();
    return answer != 'N';
}

// captureOn is set only once the file has opened, since RecordToFiles takes that flag alone as the
// sign that captureFile can be written. An empty name and a failed open both leave it off.
void startCapture(Context& ctx) {
    Screen& screen = ctx.screen;
    TerminalState& state = ctx.state;
    // The prompt and the overwrite question move the cursor, so its place is kept here and put
    // back after each ClosePopup.
    const int x = screen.whereX(), y = screen.whereY();
    OpenPopup(screen, 35, 10, 72, 12, PopupFrameAttr, 2);
    const std::string name = UpperCase(PromptLine(screen, ctx.keys, " Receive Filename : "));
    if (name.empty()) {
        ClosePopup(screen);
        screen.gotoXY(x, y);
        return;
    }
    char mark = 'n';
    // Create serves both a new file and an overwritten one. Only N for an existing file changes
    // it, giving mark 'a' and mode Append.
    LineFile::Mode mode = LineFile::Mode::Create;
    if (FileExists(name)) {
        const bool overwrite = askOverwrite(ctx, name);
        mark = overwrite ? 'o' : 'a';
        if (!overwrite) mode = LineFile::Mode::Append;
    }
    ClosePopup(screen);
    screen.gotoXY(x, y);
    // The name is stored apart from the file because the status field and later notices, through
    // CaptureRecorder, are built from it.
    state.recorders.captureFileName = name;
    state.recorders.captureFile = LineFile::open(name, mode);
    if (!state.recorders.captureFile.isOpen()) {
        RecorderFailureNotice(ctx, "Capture file " + name, state.recorders.captureFile.error(),
                              "capture not opened");
        return;
    }
    state.recorders.captureOn = true;
    showCaptureField(ctx, mark);
}

void stopCapture(Context& ctx) {
    TerminalState& state = ctx.state;
    // The result is held until the flag and the field are cleared: the capture ends even when the
    // close fails, and the notice comes last.
    const bool closed = state.recorders.captureFile.close();
    state.recorders.captureOn = false;
    RisingTones(ctx);
    EraseField(ctx, CaptureFieldColumn, CaptureFieldRow, RecorderFieldWidth);
    if (!closed) {
        RecorderFailureNotice(ctx, "Capture file " + state.recorders.captureFileName.str(),
                              state.recorders.captureFile.error(), "its last lines are lost");
    }
}
} // namespace

void ToggleCapture(Context& ctx) {
    // A failed write has already cleared this flag through RecorderFailed, so the next toggle asks
    // for a file name instead of closing a file again.
    if (ctx.state.recorders.captureOn) {
        stopCapture(ctx);
    } else {
        startCapture(ctx);
    }
}

} // namespace vektnc
