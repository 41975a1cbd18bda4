#include "files/recorders.h"

#include "files/print_log.h"
#include "files/recorder_notice.h"
#include "present/tones.h"
#include "screen/windows.h"
#include "state/context.h"

#include <array>

namespace vektnc {

namespace {
constexpr std::array<const char*, 12> Months{"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                             "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
constexpr int LogFieldRow = 3, LogFieldColumn = 1;
constexpr int CaptureFieldRow = 3, CaptureFieldColumn = 39;

// "3/5/1997 at 14:7": nothing has leading zeros.
std::string Stamp(const CalendarDate& date, const TimeOfDay& time) {
    return std::to_string(date.month) + "/" + std::to_string(date.day) + "/" +
           std::to_string(date.year) + " at " + std::to_string(time.hour) + ":" +
           std::to_string(time.minute);
}

// Every line goes to the disk at once, so that what was logged survives a later failure.
bool WriteThrough(OutputFile& file, std::string_view bytes) {
    return file.Write(bytes) && file.Flush();
}

void EraseField(Context& ctx, int column, int row, int width) {
    WriteStatusField(ctx.screen, column, row,
                     [&] { ctx.screen.write(std::string(static_cast<std::size_t>(width), ' ')); });
}

// A recorder's file that cannot be written is closed as it stands, with what reached it
// before, and the recorder is off; the terminal goes on.
void LogFailed(Context& ctx) {
    TerminalState& state = ctx.state;
    const int error = state.logFile.error();
    state.logFile.Close();
    state.logOpen = false;
    EraseField(ctx, LogFieldColumn, LogFieldRow, 16);
    RecorderNotice(ctx, "*** " + FailureText("Log file", error) + " - log closed");
}

void CaptureFailed(Context& ctx) {
    TerminalState& state = ctx.state;
    const int error = state.captureFile.error();
    state.captureFile.Close();
    state.captureOn = false;
    EraseField(ctx, CaptureFieldColumn, CaptureFieldRow, 16);
    RecorderNotice(ctx, "*** " + FailureText("Capture file " + state.captureFileName.str(), error) +
                            " - capture closed");
}

// The log first, then the capture file: the order in which every line reaches them.
void RecordToFiles(Context& ctx, std::string_view line) {
    TerminalState& state = ctx.state;
    if (state.logOpen && !WriteThrough(state.logFile, line)) LogFailed(ctx);
    if (state.captureOn && !WriteThrough(state.captureFile, line)) CaptureFailed(ctx);
}

void OpenLog(Context& ctx) {
    TerminalState& state = ctx.state;
    const CalendarDate date = ctx.today();
    const TimeOfDay time = ctx.now();
    const std::string name = LogFileName(date.month, date.day);
    OutputFile file = OutputFile::Open(name, OutputFile::Mode::Append);
    if (!file.isOpen() || !WriteThrough(file, "Opening VEKTNC Receive/Transmit Log for " +
                                                  Stamp(date, time) + "\r\n\r\n\r\n")) {
        RecorderNotice(ctx, "*** " + FailureText("Log file " + name, file.error()) +
                                " - log not opened");
        return;
    }
    state.logFile = std::move(file);
    // What was typed before the log opened is not part of the line it records.
    state.typedLine.clear();
    WriteStatusField(ctx.screen, LogFieldColumn, LogFieldRow, [&] {
        ctx.screen.textColor(PcColour::LightCyan);
        ctx.screen.write("    ");
        ctx.screen.textColor(PcColour::LightMagenta);
        ctx.screen.writeLn(name);
    });
    state.logOpen = true;
}

void CloseLog(Context& ctx) {
    TerminalState& state = ctx.state;
    const CalendarDate date = ctx.today();
    const TimeOfDay time = ctx.now();
    const bool written = WriteThrough(state.logFile, "Closing VEKTNC Receive/Transmit Log for " +
                                                         Stamp(date, time) + "\r\n\r\n");
    const bool closed = state.logFile.Close();
    state.logOpen = false;
    RisingTones(ctx);
    EraseField(ctx, LogFieldColumn, LogFieldRow, 16);
    if (!written || !closed) {
        RecorderNotice(ctx, "*** " + FailureText("Log file", state.logFile.error()) +
                                " - closing line lost");
    }
}
} // namespace

std::string LogFileName(int month, int day) {
    return std::string(Months.at(static_cast<std::size_t>(month - 1))) +
           TwoDigits(static_cast<unsigned>(day)) + ".LOG";
}

void ToggleLog(Context& ctx) {
    if (ctx.state.logOpen) {
        CloseLog(ctx);
    } else {
        OpenLog(ctx);
    }
}

void LogTypedLine(Context& ctx, std::string_view line) {
    RecordToFiles(ctx, line);
    if (ctx.state.printOn) PrintTraffic(ctx, "\r\n" + std::string(line) + "\r\n");
}

void LogReceivedLine(Context& ctx, std::string_view line) {
    RecordToFiles(ctx, line);
    if (ctx.state.printOn) PrintTraffic(ctx, line);
}

} // namespace vektnc
