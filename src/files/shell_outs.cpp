// SPDX-License-Identifier: GPL-2.0-or-later
#include "files/shell_outs.h"

#include "files/recorder_notice.h"
#include "platform/events/program_end.h"
#include "platform/filesystem/files.h"
#include "screen/line_input.h"
#include "screen/popup.h"
#include "screen/windows.h"
#include "state/context.h"
#include "text/text_case.h"

#include <cerrno>

namespace vektnc {

namespace {
// The line of the old program, and how a Linux shell is really left.
constexpr std::string_view ShellBanner = "Type EXIT to return to VEK TNC Terminal\n"
                                         "(in this shell: exit, or Ctrl-D)\n"
                                         "\n";

// Runs the program on the user's terminal; one that cannot be started leaves a notice.
void runChild(Context& ctx, const std::string& what, const std::string& program,
              std::vector<std::string> arguments, std::string_view banner) {
    const std::string path = ctx.platform.programs.findProgram(program);
    arguments.insert(arguments.begin(), path);
    ctx.com.releaseReceive(ctx.port()); // the serial back end takes the line meanwhile
    const int error =
        path.empty() ? ENOENT : ctx.platform.programs.runOnTerminal(arguments, banner);
    if (error != 0) RecorderFailureNotice(ctx, what + " " + program, error, "not started");
}
} // namespace

void DosShell(Context& ctx) {
    // The terminal's screen is not touched: the shell runs on the user's own screen, and the
    // picture comes back whole, in the rows of the display mode, when it ends.
    runChild(ctx, "Shell", ctx.platform.programs.commandInterpreter(), {}, ShellBanner);
    // The shell cannot change this program's directory, but it can remove it.
    if (const int error = ChangeDirectory(ctx.state.startDirectory.view()))
        FatalIoError(error, ctx.state.startDirectory.view());
}

void RunEditor(Context& ctx) {
    Screen& screen = ctx.screen;
    OpenPopup(screen, 35, 10, 72, 12, PopupFrameAttr, 2);
    ShowCursor(screen);
    const std::string typed = PromptLine(screen, ctx.keys, " Edit Filename : ");
    ClosePopup(screen);
    if (typed.empty()) return;
    // An existing file whose name matches without regard to case is that file; a name that
    // begins with '-' must not read as an option of the editor.
    std::string file = ResolveFileName(UpperCase(typed));
    if (file.starts_with('-')) file = "./" + file;
    runChild(ctx, "Editor", ctx.config.EditorName.str(), {file}, {});
}

} // namespace vektnc
