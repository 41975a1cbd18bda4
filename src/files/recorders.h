// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The recorders of the traffic: the receive/transmit log of the day, the print log and the
// count of received lines. Typed and received lines go to the log, the capture file and the
// printer, in that order, each only while it is on.

#include <cstdint>
#include <string>
#include <string_view>

namespace vektnc {

class Context;

// The log file name of a date: month abbreviation, two-digit day, ".LOG" (MAR05.LOG).
std::string LogFileName(int month, int day);

void ToggleLog(Context& ctx);
void TogglePrintLog(Context& ctx);
void LogTypedLine(Context& ctx, std::string_view line);
// A character the operator sent, kept in the typed line (Backspace takes the last one back);
// a carriage return completes the line, which goes to LogTypedLine and is emptied.
void RecordTypedChar(Context& ctx, std::uint8_t ch);
void LogReceivedLine(Context& ctx, std::string_view line);
// Writes the lines the log keeps through to its file (the program does before every wait, and
// every 50 ms while busy: Context::recorderFlush); a full disk closes the log with a notice.
void FlushRecorders(Context& ctx);
void ToggleTransmissionCounter(Context& ctx);
void CountTransmission(Context& ctx);
// At the end of the program: the log and the capture file closed as they stand (the log
// without a closing line).
void CloseRecorderFiles(Context& ctx);
// Bytes for the log and the capture file alone (a note of the terminal's own), each only while
// it is on.
void RecordToFiles(Context& ctx, std::string_view bytes);

} // namespace vektnc
