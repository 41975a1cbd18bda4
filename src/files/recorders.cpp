// SPDX-License-Identifier: GPL-2.0-or-later
#include "files/recorders.h"

#include "files/print_log.h"
#include "files/recorder_notice.h"
#include "files/recorders_internal.h"
#include "platform/terminal/keys.h"
#include "screen/windows.h"
#include "state/context.h"
#include "tones/tones.h"

#include <array>

namespace vektnc {

namespace {
// Indexed by month - 1, so entry 0 is JAN and entry 11 is DEC.
constexpr std::array<const char*, 12> Months{"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                             "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

// "3/5/1997 at 14:7": nothing has leading zeros.
std::string stamp(const CalendarDate& date, const TimeOfDay& time) {
    return std::to_string(date.month) + "/" + std::to_string(date.day) + "/" +
           std::to_string(date.year) + " at " + std::to_string(time.hour) + ":" +
           std::to_string(time.minute);
}

// The file stays in a local variable until its heading has reached it. A failure before that
// leaves the recorder state untouched, with logOpen still false.
void openLog(Context& ctx) {
    TerminalState& state = ctx.state;
    const CalendarDate date = ctx.today();
    const TimeOfDay time = ctx.now();
    const std::string name = LogFileName(date.month, date.day);
    LineFile file = LineFile::open(name, LineFile::Mode::Append);
    // The tests run in order: nothing is written to a file that did not open, and the flush makes
    // a write error show up now rather than at the first recorded line.
    if (!file.isOpen() || !(file.write("Opening VEKTNC Receive/Transmit Log for " +
                                       stamp(date, time) + "\r\n\r\n\r\n") &&
                            file.flush())) {
        RecorderFailureNotice(ctx, "Log file " + name, file.error(), "log not opened");
        return;
    }
    state.recorders.logFile = std::move(file);
    // What was typed before the log opened is not part of the line it records.
    state.recorders.typedLine.clear();
    // Four blanks and a name such as MAR05.LOG take 13 columns, within the 16 that closeLog and
    // RecorderFailed blank out again.
    WriteStatusField(ctx.screen, LogFieldColumn, LogFieldRow, [&] {
        ctx.screen.textColor(PcColour::LightCyan);
        ctx.screen.write("    ");
        ctx.screen.textColor(PcColour::LightMagenta);
        ctx.screen.writeLn(name);
    });
    state.recorders.logOpen = true;
}

void closeLog(Context& ctx) {
    TerminalState& state = ctx.state;
    const CalendarDate date = ctx.today();
    const TimeOfDay time = ctx.now();
    // Both results are kept instead of returning early, so the file is closed, the flag cleared
    // and the field erased even when the closing line cannot be written.
    const bool written = state.recorders.logFile.write("Closing VEKTNC Receive/Transmit Log for " +
                                                       stamp(date, time) + "\r\n\r\n");
    const bool closed = state.recorders.logFile.close();
    // Asked after the close, because the lines still waiting, the closing line among them, may be
    // what made the file open again.
    NoteReopened(ctx, state.recorders.logFile, LogRecorder);
    state.recorders.logOpen = false;
    RisingTones(ctx);
    EraseField(ctx, LogFieldColumn, LogFieldRow, RecorderFieldWidth);
    if (!written || !closed) {
        RecorderFailureNotice(ctx, LogRecorder(state).title, state.recorders.logFile.error(),
                              "closing line lost");
    }
}
} // namespace

// The log first, then the capture file: the order in which every line reaches them. The log
// keeps its lines for the next flush; a capture line goes to the disk at once.
void RecordToFiles(Context& ctx, std::string_view bytes) {
    TerminalState& state = ctx.state;
    if (state.recorders.logOpen) {
        if (state.recorders.logFile.write(bytes)) {
            NoteReopened(ctx, state.recorders.logFile, LogRecorder);
        } else {
            // There is no return here: a log that fails is switched off, and the same bytes still
            // go to the capture file below.
            LogFailed(ctx);
        }
    }
    if (state.recorders.captureOn) {
        if (WriteThrough(state.recorders.captureFile, bytes)) {
            NoteReopened(ctx, state.recorders.captureFile, CaptureRecorder);
        } else {
            // The number is read before close(), which could otherwise replace the error that
            // caused the failure.
            const int error = state.recorders.captureFile.error();
            state.recorders.captureFile.close();
            RecorderFailed(ctx, CaptureRecorder(state), error);
        }
    }
}

bool WriteThrough(LineFile& file, std::string_view bytes) {
    return file.write(bytes) && file.flush();
}

void EraseField(Context& ctx, int column, int row, int width) {
    WriteStatusField(ctx.screen, column, row,
                     [&] { ctx.screen.write(std::string(static_cast<std::size_t>(width), ' ')); });
}

// The member `on` refers to the flag inside `state`, so clearing it switches the real recorder
// off. The result must not outlive `state`.
RecorderFile LogRecorder(TerminalState& state) {
    return {state.recorders.logOpen, LogFieldColumn, LogFieldRow,
            "Log file " + state.recorders.logFile.name(), "log"};
}

RecorderFile CaptureRecorder(TerminalState& state) {
    return {state.recorders.captureOn, CaptureFieldColumn, CaptureFieldRow,
            "Capture file " + state.recorders.captureFileName.str(), "capture"};
}

// Any value but Removed reads as "replaced", so callers rule out FileAtName::Same first.
void FileAtNameNotice(Context& ctx, std::string_view title, FileAtName at) {
    RecorderNotice(ctx, "*** " + std::string(title) + ": " +
                            (at == FileAtName::Removed ? "removed" : "replaced") +
                            " - opened again, appending");
}

void NoteReopened(Context& ctx, LineFile& file, RecorderFile (*recorder)(TerminalState&)) {
    if (const FileAtName at = file.takeReopened(); at != FileAtName::Same)
        FileAtNameNotice(ctx, recorder(ctx.state).title, at);
}

// The caller closes the file beforehand and passes the error number it saved. The const on
// `recorder` does not prevent the assignment, because `on` is a reference.
void RecorderFailed(Context& ctx, const RecorderFile& recorder, int error) {
    recorder.on = false;
    EraseField(ctx, recorder.fieldColumn, recorder.fieldRow, RecorderFieldWidth);
    RecorderFailureNotice(ctx, recorder.title, error, std::string(recorder.noun) + " closed");
}

void LogFailed(Context& ctx) {
    LineFile& file = ctx.state.recorders.logFile;
    const int error = file.error();
    file.close();
    RecorderFailed(ctx, LogRecorder(ctx.state), error);
}

void RecordSentLine(Context& ctx, std::string_view line) {
    RecordToFiles(ctx, std::string(line) + "\r\n");
}

// The month must be 1 to 12; with 0 the index wraps to a huge value and at() throws. December 25
// takes entry 11 and gives DEC25.LOG. The name holds no year, so a log opened on the same date a
// year later in the same directory is appended to the old file.
std::string LogFileName(int month, int day) {
    return std::string(Months.at(static_cast<std::size_t>(month - 1))) +
           TwoDigits(static_cast<unsigned>(day)) + ".LOG";
}

void ToggleLog(Context& ctx) {
    if (ctx.state.recorders.logOpen) {
        closeLog(ctx);
    } else {
        openLog(ctx);
    }
}

void FlushRecorders(Context& ctx) {
    TerminalState& state = ctx.state;
    // This runs before every wait, so it returns at once when the log is off or has nothing
    // waiting. The capture file needs no flush here, since WriteThrough has already done it.
    if (!state.recorders.logOpen || !state.recorders.logFile.hasPending()) return;
    if (state.recorders.logFile.flush()) {
        NoteReopened(ctx, state.recorders.logFile, LogRecorder);
    } else {
        LogFailed(ctx);
    }
}

// The files get the line unchanged, while the printer gets CR LF before and after it. A typed "CQ"
// arrives here as "CQ" with its carriage return, and that return is printed too.
void LogTypedLine(Context& ctx, std::string_view line) {
    RecordToFiles(ctx, line);
    if (ctx.state.recorders.printOn) PrintTraffic(ctx, "\r\n" + std::string(line) + "\r\n");
}

// Enter is appended before it is tested, so the finished line ends with its carriage return.
// Typing A, B, Backspace, C, Enter records "AC" and a carriage return.
void RecordTypedChar(Context& ctx, std::uint8_t ch) {
    Text255& line = ctx.state.recorders.typedLine;
    if (ch == Key::Backspace) {
        line.pop_back();
    } else {
        line.push_back(static_cast<char>(ch));
    }
    if (ch != Key::Enter) return;
    LogTypedLine(ctx, line);
    // Emptied only after LogTypedLine is done, because `line` is the stored text itself and not a
    // copy.
    line.clear();
}

// Unlike LogTypedLine, this adds no line ends for the printer: files and printer get the same
// bytes.
void LogReceivedLine(Context& ctx, std::string_view line) {
    RecordToFiles(ctx, line);
    if (ctx.state.recorders.printOn) PrintTraffic(ctx, line);
}

// The flags are cleared along with the files, so a second call does nothing and a late line is not
// written to a closed file. No tones, field changes or notices are made, and the results of the
// closes are not looked at.
void CloseRecorderFiles(Context& ctx) {
    Recorders& recorders = ctx.state.recorders;
    if (recorders.logOpen) {
        recorders.logFile.close();
        recorders.logOpen = false;
    }
    if (recorders.captureOn) {
        recorders.captureFile.close();
        recorders.captureOn = false;
    }
}

} // namespace vektnc
