#include "callbook/callbook.h"
#include "callbook/callbook_internal.h"
#include "platform/files.h"
#include "screen/popup.h"
#include "screen/windows.h"
#include "state/context.h"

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
constexpr int HeadingLines = 7;
constexpr int EntryLines = 5;

// Lines 8 to 12 of the answer in (40,6)-(65,13), as they stand; missing ones are empty.
void showAnswer(Context& ctx, DosTextReader& answer) {
    Screen& screen = ctx.screen;
    OpenPopup(screen, 40, 6, 65, 13, PopupFrameAttr, 2);
    SetColours(screen, PcColour::LightCyan, PcColour::Blue);
    screen.clrScr();
    for (int line = 0; line < HeadingLines; ++line) answer.readLine();
    for (int line = 0; line < EntryLines; ++line) screen.writeLn(answer.readLine());
    waitForEnterOrEsc(ctx);
    closeCallbookPopup(screen);
}
} // namespace

void BuckmasterLookup(Context& ctx) {
    const std::string program = resolveFileName(ProgramName);
    if (!DosTextReader::open(program)) {
        callbookNotice(ctx, " Cannot find ICALL.EXE in the current directory.  Please copy it",
                       " from the CD-ROM to the directory where VEKTNC is executed.");
        return;
    }
    const std::string callsign = UpperCase(readCallsign(ctx));
    if (callsign.empty()) return;

    // Started directly, never through a shell: the callsign is one argument whatever it holds.
    const std::string answerFile = resolveFileName(AnswerFile);
    const int error = ctx.platform.programs.runToFile(
        {"./" + program, callsign + "/S", std::string(CdRomDrive)}, answerFile, AnswerTimeoutMs);
    if (error == ETIMEDOUT) {
        callbookNotice(ctx, " ICALL.EXE gave no answer within 30 seconds and was stopped.",
                       " The lookup was not made.");
        return;
    }
    if (error != 0) {
        callbookNotice(ctx, std::string(" Cannot run ICALL.EXE: ") + std::strerror(error) + ".",
                       " Its answer goes to CALL.TMP in the current directory.");
        return;
    }
    int openError = 0;
    std::optional<DosTextReader> answer =
        DosTextReader::open(answerFile, DosTextReader::ReadErrors::EndTheFile, &openError);
    if (!answer) {
        callbookNotice(ctx, std::string(" Cannot read CALL.TMP: ") + std::strerror(openError) + ".",
                       " ICALL.EXE left no answer in the current directory.");
        return;
    }
    showAnswer(ctx, *answer);
}

} // namespace vektnc
