// SPDX-License-Identifier: GPL-2.0-or-later
#include "tnc/macros.h"

#include "platform/filesystem/files.h"
#include "platform/terminal/keys.h"
#include "screen/line_input.h"
#include "screen/popup.h"
#include "state/context.h"

#include <string>

namespace vektnc {

// Rereads the macro file into ctx.macros, then sends one macro to the TNC or shows them all.
// SendMacro and ShowMacroKeys both call LoadMacros first. Because it clears every macro before
// opening the file, a file that has become shorter leaves no old texts behind.
void LoadMacros(Context& ctx) {
    for (auto& macro : ctx.macros.Macros) macro.clear();
    std::optional<DosTextReader> file = DosTextReader::openIfPresent(MacroFileName);
    if (!file) return;
    for (auto& macro : ctx.macros.Macros) {
        if (file->atEnd()) break;
        macro = file->readLine(macro.Capacity);
    }
}

void SendMacro(Context& ctx, int n) {
    // A number outside the range returns before the file is read or anything is sent.
    if (n < 1 || n > static_cast<int>(ctx.macros.Macros.size())) return;
    LoadMacros(ctx);
    // A view into ctx.macros, valid only until the macros are loaded again.
    const std::string_view macro = ctx.macros.Macros[static_cast<std::size_t>(n - 1)];
    ctx.screen.textColor(ctx.config.TypedColour);
    ctx.screen.writeLn(macro);
    ctx.com.comWriteLine(ctx.port(), macro);
    ctx.com.comWriteChar(ctx.port(), Key::Enter);
    // Whatever is written next starts in the received colour, not the typed one.
    ctx.screen.textColor(ctx.config.ReceivedColour);
}

void ShowMacroKeys(Context& ctx) {
    LoadMacros(ctx);
    Screen& screen = ctx.screen;
    OpenPopup(screen, 1, 5, 80, 16, PopupFrameAttr, 2);
    screen.textBackground(PcColour::Blue);
    screen.clrScr();
    for (std::size_t i = 0; i < ctx.macros.Macros.size(); ++i) {
        std::string label = " ALT-F" + std::to_string(i + 1);
        // Pads " ALT-F1" and the longer " ALT-F10" to 10 columns, so the texts line up.
        label.resize(10, ' ');
        screen.textColor(PcColour::Yellow);
        screen.write(label);
        screen.textColor(PcColour::White);
        screen.write(ctx.macros.Macros[i]);
        // The window has ten rows inside its frame; a line end after the tenth would scroll the
        // first away.
        if (i + 1 < ctx.macros.Macros.size()) screen.writeLn();
    }
    screen.textBackground(PcColour::Black);
    ReadChoiceKey(ctx.keys, "\r\x1b");
    ClosePopup(screen);
}

} // namespace vektnc
