#include "files/recorders.h"

#include "files/print_log.h"
#include "files/recorder_notice.h"
#include "files/recorders_internal.h"
#include "present/tones.h"
#include "screen/windows.h"
#include "state/context.h"

#include <array>

namespace vektnc {

namespace {
constexpr std::array<const char*, 12> Months{"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                             "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

// "3/5/1997 at 14:7": nothing has leading zeros.
std::string stamp(const CalendarDate& date, const TimeOfDay& time) {
    return std::to_string(date.month) + "/" + std::to_string(date.day) + "/" +
           std::to_string(date.year) + " at " + std::to_string(time.hour) + ":" +
           std::to_string(time.minute);
}

void openLog(Context& ctx) {
    TerminalState& state = ctx.state;
    const CalendarDate date = ctx.today();
    const TimeOfDay time = ctx.now();
    const std::string name = logFileName(date.month, date.day);
    LineFile file = LineFile::open(name, LineFile::Mode::Append);
    if (!file.isOpen() || !(file.write("Opening VEKTNC Receive/Transmit Log for " +
                                       stamp(date, time) + "\r\n\r\n\r\n") &&
                            file.flush())) {
        recorderFailureNotice(ctx, "Log file " + name, file.error(), "log not opened");
        return;
    }
    state.logFile = std::move(file);
    // What was typed before the log opened is not part of the line it records.
    state.typedLine.clear();
    writeStatusField(ctx.screen, LogFieldColumn, LogFieldRow, [&] {
        ctx.screen.textColor(PcColour::LightCyan);
        ctx.screen.write("    ");
        ctx.screen.textColor(PcColour::LightMagenta);
        ctx.screen.writeLn(name);
    });
    state.logOpen = true;
}

void closeLog(Context& ctx) {
    TerminalState& state = ctx.state;
    const CalendarDate date = ctx.today();
    const TimeOfDay time = ctx.now();
    const bool written = state.logFile.write("Closing VEKTNC Receive/Transmit Log for " +
                                             stamp(date, time) + "\r\n\r\n");
    const bool closed = state.logFile.close();
    state.logOpen = false;
    RisingTones(ctx);
    eraseField(ctx, LogFieldColumn, LogFieldRow, RecorderFieldWidth);
    if (!written || !closed) {
        recorderFailureNotice(ctx, "Log file", state.logFile.error(), "closing line lost");
    }
}
} // namespace

// The log first, then the capture file: the order in which every line reaches them. The log
// keeps its lines for the next flush; a capture line goes to the disk at once.
void recordToFiles(Context& ctx, std::string_view bytes) {
    TerminalState& state = ctx.state;
    if (state.logOpen && !state.logFile.write(bytes)) logFailed(ctx);
    if (state.captureOn && !writeThrough(state.captureFile, bytes)) {
        const int error = state.captureFile.error();
        state.captureFile.close();
        recorderFailed(ctx, captureRecorder(state), error);
    }
}

bool writeThrough(LineFile& file, std::string_view bytes) {
    return file.write(bytes) && file.flush();
}

void eraseField(Context& ctx, int column, int row, int width) {
    writeStatusField(ctx.screen, column, row,
                     [&] { ctx.screen.write(std::string(static_cast<std::size_t>(width), ' ')); });
}

RecorderFile logRecorder(TerminalState& state) {
    return {state.logOpen, LogFieldColumn, LogFieldRow, "Log file", "log"};
}

RecorderFile captureRecorder(TerminalState& state) {
    return {state.captureOn, CaptureFieldColumn, CaptureFieldRow,
            "Capture file " + state.captureFileName.str(), "capture"};
}

void recorderFailed(Context& ctx, const RecorderFile& recorder, int error) {
    recorder.on = false;
    eraseField(ctx, recorder.fieldColumn, recorder.fieldRow, RecorderFieldWidth);
    recorderFailureNotice(ctx, recorder.title, error, std::string(recorder.noun) + " closed");
}

void logFailed(Context& ctx) {
    LineFile& file = ctx.state.logFile;
    const int error = file.error();
    file.close();
    recorderFailed(ctx, logRecorder(ctx.state), error);
}

void recordSentLine(Context& ctx, std::string_view line) {
    recordToFiles(ctx, std::string(line) + "\r\n");
}

std::string logFileName(int month, int day) {
    return std::string(Months.at(static_cast<std::size_t>(month - 1))) +
           TwoDigits(static_cast<unsigned>(day)) + ".LOG";
}

void ToggleLog(Context& ctx) {
    if (ctx.state.logOpen) {
        closeLog(ctx);
    } else {
        openLog(ctx);
    }
}

void FlushRecorders(Context& ctx) {
    TerminalState& state = ctx.state;
    if (state.logOpen && state.logFile.hasPending() && !state.logFile.flush()) logFailed(ctx);
}

void LogTypedLine(Context& ctx, std::string_view line) {
    recordToFiles(ctx, line);
    if (ctx.state.printOn) printTraffic(ctx, "\r\n" + std::string(line) + "\r\n");
}

void LogReceivedLine(Context& ctx, std::string_view line) {
    recordToFiles(ctx, line);
    if (ctx.state.printOn) printTraffic(ctx, line);
}

} // namespace vektnc
