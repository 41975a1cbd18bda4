// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// What the log and the capture file share: writing a line through to the disk, their status
// fields and the one way a failing file is handled.

#include "platform/filesystem/line_file.h"

#include <string>
#include <string_view>

namespace vektnc {

class Context;
struct TerminalState;

constexpr int LogFieldRow = 3, LogFieldColumn = 1;
constexpr int CaptureFieldRow = 3, CaptureFieldColumn = 39;
constexpr int RecorderFieldWidth = 16;

// One of the two recorders with its flag, its status field and how its notices name it.
struct RecorderFile {
    bool& on;
    int fieldColumn, fieldRow;
    std::string title;     // "Log file", "Capture file NAME"
    std::string_view noun; // "log", "capture"
};

RecorderFile LogRecorder(TerminalState& state);
RecorderFile CaptureRecorder(TerminalState& state);

// A line goes to the disk at once, whole or not at all, so that what was recorded survives a
// later failure.
bool WriteThrough(LineFile& file, std::string_view bytes);
void EraseField(Context& ctx, int column, int row, int width);

// After a recorder's file has taken lines: when it was removed or replaced under the program
// and the flush opened it again under its name, the notice row says so.
// The recorder is made only then: its title is a text put together.
void NoteReopened(Context& ctx, LineFile& file, RecorderFile (*recorder)(TerminalState&));
// That notice for any recorder's file ("*** Log file MAR05.LOG: removed - opened again,
// appending").
void FileAtNameNotice(Context& ctx, std::string_view title, FileAtName at);

// A recorder's file that could not be written has been closed as it stands, with what reached
// it before: the recorder is off, its field erased, and a notice tells why; the terminal goes on.
void RecorderFailed(Context& ctx, const RecorderFile& recorder, int error);
// The log after a failed write or flush: closed, then handled as above.
void LogFailed(Context& ctx);

// A line sent from a text file, with CR LF, to the log and the capture file that are open.
void RecordSentLine(Context& ctx, std::string_view line);

} // namespace vektnc
