// SPDX-License-Identifier: GPL-2.0-or-later
#include "tnc/connects_directory.h"

#include "platform/filesystem/files.h"
#include "platform/terminal/keys.h"
#include "screen/line_input.h"
#include "screen/popup.h"
#include "screen/windows.h"
#include "state/context.h"

#include <optional>
#include <string>

namespace vektnc {

namespace {
// Lists up to ten lines of the directory file in a pop-up and sends the TNC a connect command for
// the chosen one. The texts are not kept: the file stays open during the key wait, and a digit 1-9
// rewinds it and reads again up to that line. Every read goes through ctx.state.directoryBuffer,
// and what it holds last is the target sent.
constexpr int MaxEntries = 10;

void writeHeading(Screen& screen) {
    // Fills the 14 columns, so the cursor wraps and the line end leaves a blank row.
    WriteColoured(screen, {{PcColour::LightCyan, "-= "},
                           {PcColour::Yellow, "Connects "},
                           {PcColour::LightCyan, "=-"}});
    screen.writeLn();
}

// Entry i (1-10) as " i. text"; the tenth is numbered 0 and gets no line end, so the pop-up
// does not scroll.
void writeEntry(Screen& screen, int i, std::string_view text) {
    screen.textColor(PcColour::Yellow);
    screen.write(std::string(" ").append(std::to_string(i % MaxEntries)) + ".");
    screen.textColor(PcColour::White);
    screen.write(" ");
    screen.write(text);
    if (i < MaxEntries) screen.writeLn();
}

void showMissingFile(Context& ctx) {
    ctx.screen.textColor(PcColour::LightRed);
    ctx.screen.writeLn(" VEKTNC.DIR");
    ctx.screen.writeLn(" not found");
    ctx.delay(3000);
}
} // namespace

void ConnectsDirectory(Context& ctx) {
    Screen& screen = ctx.screen;
    Text255& buffer = ctx.state.directoryBuffer;
    // The 12 rows inside the frame are the heading, a blank row and ten entries.
    OpenPopup(screen, 20, 5, 35, 18, PopupFrameAttr, 2);
    std::optional<DosTextReader> file = DosTextReader::openIfPresent(DirectoryFileName);
    if (!file) {
        showMissingFile(ctx);
        ClosePopup(screen);
        return;
    }
    writeHeading(screen);
    for (int listed = 1; listed <= MaxEntries && !file->atEnd(); ++listed) {
        buffer = file->readLine(255);
        writeEntry(screen, listed, buffer);
    }
    // Split so that the digits are not taken into the hex escape before them.
    const std::uint8_t key = ReadChoiceKey(ctx.keys, "\r\x1b"
                                                     "0123456789");
    if (key >= '0' && key <= '9') {
        if (key != '0') {
            file->rewind();
            for (int line = 0; line < key - '0'; ++line) buffer = file->readLine(255);
        }
        ctx.com.comWriteString(ctx.port(), "C " + buffer.str());
        ctx.com.comWriteChar(ctx.port(), Key::Enter);
    }
    file.reset();
    ClosePopup(screen);
}

} // namespace vektnc
