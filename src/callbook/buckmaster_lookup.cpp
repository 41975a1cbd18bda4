// SPDX-License-Identifier: GPL-2.0-or-later
#include "callbook/callbook.h"
#include "callbook/callbook_internal.h"
#include "platform/filesystem/files.h"
#include "screen/popup.h"
#include "screen/windows.h"
#include "state/context.h"
#include "text/text_case.h"

#include <cerrno>
#include <cstring>

namespace vektnc {

namespace {
constexpr std::string_view ProgramName = "ICALL.EXE";
constexpr std::string_view AnswerFile = "CALL.TMP";
// The drive of the callbook's CD-ROM, as ICALL.EXE takes it.
constexpr std::string_view CdRomDrive = "E:";
// ICALL.EXE answers from a CD-ROM in seconds; one that hangs must not hang the terminal.
constexpr int AnswerTimeoutMs = 30'000;

void showAnswer(Context& ctx, DosTextReader& answer) {
    OpenAnswerPopup(ctx.screen, answer);
    WaitForEnterOrEsc(ctx);
    CloseCallbookPopup(ctx.screen);
}
} // namespace

void OpenAnswerPopup(Screen& screen, DosTextReader& answer) {
    constexpr int HeadingLines = 7;
    OpenPopup(screen, 40, 6, 65, 13, PopupFrameAttr, 2);
    SetColours(screen, PcColour::LightCyan, PcColour::Blue);
    screen.clrScr();
    for (int line = 0; line < HeadingLines; ++line) answer.readLine();
    const TextWindow& window = screen.window();
    for (int row = 0; row < AnswerEntryLines; ++row) {
        // Cut to the window, and every byte drawn as its glyph: the answer is another program's
        // text, whose bells and backspaces must not act and whose long lines must not wrap the
        // other lines out of the pop-up.
        const std::string line = answer.readLine(static_cast<std::size_t>(window.width()));
        for (std::size_t i = 0; i < line.size(); ++i) {
            screen.poke(window.left + static_cast<int>(i), window.top + row,
                        static_cast<std::uint8_t>(line[i]), screen.textAttr());
        }
    }
}

void BuckmasterLookup(Context& ctx) {
    const std::string program = ResolveFileName(ProgramName);
    if (!DosTextReader::open(program)) {
        CallbookNotice(ctx, " Cannot find ICALL.EXE in the current directory.  Please copy it",
                       " from the CD-ROM to the directory where VEKTNC is executed.");
        return;
    }
    const std::string callsign = UpperCase(ReadCallsign(ctx));
    if (callsign.empty()) return;

    // Started directly, never through a shell: the callsign is one argument whatever it holds.
    const std::string answerFile = ResolveFileName(AnswerFile);
    const int error = ctx.platform.programs.runToFile(
        {"./" + program, callsign + "/S", std::string(CdRomDrive)}, answerFile, AnswerTimeoutMs);
    if (error == ETIMEDOUT) {
        CallbookNotice(ctx, " ICALL.EXE gave no answer within 30 seconds and was stopped.",
                       " The lookup was not made.");
        return;
    }
    if (error != 0) {
        CallbookNotice(ctx, std::string(" Cannot run ICALL.EXE: ") + std::strerror(error) + ".",
                       " Its answer goes to CALL.TMP in the current directory.");
        return;
    }
    int openError = 0;
    std::optional<DosTextReader> answer =
        DosTextReader::open(answerFile, DosTextReader::ReadErrors::EndTheFile, &openError);
    if (!answer) {
        CallbookNotice(ctx, std::string(" Cannot read CALL.TMP: ") + std::strerror(openError) + ".",
                       " ICALL.EXE left no answer in the current directory.");
        return;
    }
    showAnswer(ctx, *answer);
}

} // namespace vektnc
