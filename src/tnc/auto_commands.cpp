// SPDX-License-Identifier: GPL-2.0-or-later
#include "tnc/auto_commands.h"

#include "platform/events/program_end.h"
#include "platform/filesystem/files.h"
#include "screen/line_input.h"
#include "screen/popup.h"
#include "screen/windows.h"
#include "state/context.h"
#include "tnc/tnc_output.h"

#include <cerrno>
#include <cstring>

namespace vektnc {

namespace {
// Loads the TNC's begin and end commands from their file, asks the user for them when the file is
// absent, and sends either group of ten. LoadAutoCommands fills ctx.autoCommands through
// ReadAutoCommands, and that has to happen before a group is passed to SendAutoCommands.
// DefineAutoCommands only writes the file and ends the program, so the new commands take effect at
// the next start. Reader and writer share one layout of 22 lines, in which position alone tells a
// marker from a command.
void showLoadingNotice(Context& ctx, int right, std::string_view text) {
    OpenPopup(ctx.screen, 5, 5, right, 7, PopupFrameAttr, 2);
    SetColours(ctx.screen, PcColour::LightCyan, PcColour::Blue);
    ctx.screen.clrScr();
    ctx.screen.write(text);
    ctx.delay(3000);
    ClosePopup(ctx.screen);
}

// One screen of the define dialogue: a heading and ten numbered entry lines.
std::array<std::string, 10> defineList(Context& ctx, std::string_view heading,
                                       std::string_view request) {
    Screen& screen = ctx.screen;
    screen.clrScr();
    screen.textColor(PcColour::White);
    screen.writeLn(heading);
    screen.writeLn(request);
    screen.writeLn("<ENTER> on each blank line to skip.");
    screen.writeLn();
    // The rows are placed from where the heading left the cursor. Entry i goes to row y + i, so
    // row y itself stays blank above the first.
    const int x = screen.whereX();
    const int y = screen.whereY();
    for (int i = 1; i <= 10; ++i) {
        screen.gotoXY(x, y + i);
        screen.textColor(PcColour::LightCyan);
        screen.write(std::to_string(i));
        screen.textColor(PcColour::Brown);
        screen.writeLn(">");
    }
    // All ten prompts are drawn before the first is read, so the user sees the whole list while
    // typing.
    std::array<std::string, 10> entries;
    for (int i = 1; i <= 10; ++i) {
        screen.gotoXY(x + 2, y + i);
        screen.textColor(PcColour::Brown);
        entries[i - 1] = ReadLine(ctx.screen, ctx.keys, 79);
    }
    return entries;
}
} // namespace

void LoadAutoCommands(Context& ctx) {
    const int error = ReadAutoCommands(ctx, ctx.state.commandLineOption == "/CHECK");
    // Only a missing file is defined anew: one that is there and cannot be read would be
    // defined over and over.
    if (error == ENOENT) DefineAutoCommands(ctx);
    // DefineAutoCommands does not return, so only errors other than a missing file get this far.
    if (error != 0) FatalIoError(error, ResolveFileName(AutoCommandFileName));
}

int ReadAutoCommands(Context& ctx, bool check) {
    int error = 0;
    std::optional<DosTextReader> file =
        DosTextReader::open(AutoCommandFileName, DosTextReader::ReadErrors::Fatal, &error);
    if (!file) return error;
    file->readLine();
    if (check) showLoadingNotice(ctx, 34, " Loading Begin Autocommands");
    for (Text255& command : ctx.autoCommands.BeginCommands) command = file->readLine(255);
    file->readLine();
    if (check) showLoadingNotice(ctx, 32, " Loading End Autocommands");
    for (Text255& command : ctx.autoCommands.EndCommands) command = file->readLine(255);
    return 0;
}

void SendAutoCommands(Context& ctx, const std::array<Text255, 10>& commands, Pacing pacing) {
    const std::uint8_t port = ctx.port();
    ctx.com.comWriteChar(port, 3);
    ctx.com.comWriteChar(port, 13);
    // Empty commands are not skipped. Ten blank entries still send ten CRs, besides the one after
    // Ctrl-C.
    for (const Text255& command : commands) {
        ctx.com.comWriteString(port, command);
        ctx.com.comWriteChar(port, 13);
        // Paced sending of ten commands takes at least 10 x 200 ms = 2 s; unpaced sending waits
        // 200 ms once.
        if (pacing == Pacing::Paced) ctx.delay(200);
    }
    if (pacing == Pacing::Unpaced) ctx.delay(200);
}

void DefineAutoCommands(Context& ctx) {
    const auto begin = defineList(ctx, "Define Begin Auto Commands.",
                                  "Please enter the commands you would like to have VEKTNC use "
                                  "upon startup.");
    const auto end = defineList(ctx, "Define End Auto Commands.",
                                "Please enter the commands you would like to have VEKTNC use "
                                "upon shutdown.");
    std::string text = std::string(AutoCommandMarker) + "\r\n";
    for (const std::string& entry : begin) text += entry + "\r\n";
    text += std::string(AutoCommandMarker) + "\r\n";
    for (const std::string& entry : end) text += entry + "\r\n";

    OutputFile file = OutputFile::open(AutoCommandFileName, OutputFile::Mode::Create);
    // The tests run in order and stop at the first failure. The result of close counts too, since
    // a write error may show only then.
    if (!(file.isOpen() && file.write(text) && file.close())) {
        // With no error number recorded, 5 (EIO) is used, so that the message does not report
        // success.
        const int error = file.error() ? file.error() : 5;
        EndProgramWithMessage(error,
                              std::string("Cannot write AUTOCMD.TNC: ") + std::strerror(error));
    }
    ctx.screen.clrScr();
    ctx.screen.textColor(PcColour::LightCyan);
    ctx.screen.writeLn("AUTOCMD.TNC has been saved.");
    ctx.screen.writeLn("Please rerun VEKTNC.");
    // The [[noreturn]] in the declaration depends on this call ending the program.
    ctx.endKeepingScreen(0);
}

void ChooseInitCommands(Context& ctx) {
    Screen& screen = ctx.screen;
    OpenPopup(ctx.screen, 5, 6, 30, 8, PopupFrameAttr, 2);
    screen.clrScr();
    WriteColoured(screen, {{PcColour::Yellow, " B"},
                           {PcColour::LightCyan, "egin"},
                           {PcColour::White, "/"},
                           {PcColour::Yellow, "E"},
                           {PcColour::LightCyan, "nd : "}});
    // The literal is split because a hex escape takes in every hex digit that follows: joined,
    // \x1bBE would be one escape instead of Esc, B and E.
    const std::uint8_t key = ReadChoiceKey(ctx.keys, "\r\x1b"
                                                     "BE");
    screen.textColor(PcColour::LightBlue);
    screen.write(key);
    // Closed before loading, because LoadAutoCommands may open notices of its own or start the
    // define dialogue, which clears the screen. Enter and Esc match neither branch below and send
    // nothing.
    ClosePopup(ctx.screen);
    if (key == 'B') {
        LoadAutoCommands(ctx);
        SendAutoCommands(ctx, ctx.autoCommands.BeginCommands, Pacing::Unpaced);
    } else if (key == 'E') {
        LoadAutoCommands(ctx);
        SendAutoCommands(ctx, ctx.autoCommands.EndCommands, Pacing::Unpaced);
        ShowTncOutput(ctx, 1000);
    }
}

} // namespace vektnc
