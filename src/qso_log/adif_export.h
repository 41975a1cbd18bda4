#pragma once
// vektnc --adif: the QSO log as ADIF 3.1 in its ADI form, for logging programs: a header, then
// one record per entry.

#include "qso_log/qso_log.h"

#include <cstdio>
#include <string>
#include <string_view>

namespace vektnc {

// Exit codes of vektnc --adif besides 0 (every entry written).
constexpr int AdifDamagedExitCode = 1; // damaged entries were reported and skipped
constexpr int AdifFileExitCode = 4;    // the log could not be read, or the ADIF not written

// What an ADI text field may hold (ASCII 32 to 126) made of CP437 text: printable ASCII as it
// is, a letter with an accent as its plain letter or letters ("é" e, "ß" ss, "æ" ae), the
// no-break space as a space, any other byte (a control, 127, a line or block graphic, a
// symbol) as '?'.
std::string AdifText(std::string_view cp437);

// The header: its text, ADIF_VER, PROGRAMID, PROGRAMVERSION, <EOH>.
std::string AdifHeader();

// One record: CALL, QSO_DATE and TIME_ON in UTC (the entry's time is the machine's local time),
// MODE PKT, NAME, FREQ in MHz when the typed frequency reads as one, COMMENT with the frequency
// otherwise and the mailbox and home BBS, STATION_CALLSIGN when not empty; empty fields are left
// out. Each field is <NAME:LENGTH>DATA with the length in bytes; the record ends with <EOR>.
std::string AdifRecord(const QsoEntry& entry, std::string_view stationCallsign);

// Reads `logFile` (QSOLOG.VEK of the current folder when empty), writes the ADIF to `out`
// with STATION_CALLSIGN from the folder's VEKTNC.CFG when it names one, and reports each
// damaged entry, by its line, and any file error to `err`. The exit code.
int WriteQsoLogAsAdif(std::string_view logFile, std::FILE* out, std::FILE* err);

} // namespace vektnc
