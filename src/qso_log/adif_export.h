// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// vektnc --adif: the QSO log as ADIF 3.1 in its ADI form, for logging programs: a header, then
// one record per entry.

#include "platform/system/utc_time.h"
#include "qso_log/qso_log.h"

#include <cstdio>
#include <string>
#include <string_view>

namespace vektnc {

// Exit codes of vektnc --adif besides 0 (every entry written).
constexpr int AdifDamagedExitCode = 1; // entries were reported and skipped
constexpr int AdifFileExitCode = 4;    // the log could not be read, or the ADIF not written

// What an ADI text field may hold (ASCII 32 to 126) made of CP437 text: printable ASCII as it
// is, a letter with an accent as its plain letter or letters ("é" e, "ß" ss, "æ" ae), the
// no-break space as a space, any other byte (a control, 127, a line or block graphic, a
// symbol) as '?'.
std::string AdifText(std::string_view cp437);

// The header: its text, ADIF_VER, PROGRAMID, PROGRAMVERSION, <EOH>.
std::string AdifHeader();

// One record: CALL without the AX.25 SSID, QSO_DATE and TIME_ON of `utc` (the entry's local
// time in UTC), MODE PKT, NAME, BAND and FREQ as the typed frequency gives them, COMMENT with
// the frequency when it gives neither, the packet address when it has an SSID, the mailbox and
// the home BBS, STATION_CALLSIGN when not empty; empty fields are left out. The fields the
// logger keeps in capitals are written in capitals. Each field is <NAME:LENGTH>DATA with the
// length of the bytes written; the record ends with <EOR>.
std::string AdifRecord(const QsoEntry& entry, const DateTime& utc,
                       std::string_view stationCallsign);

// Reads `logFile` (QSOLOG.VEK of the current folder when empty), writes the ADIF to the
// descriptor `outFd` with STATION_CALLSIGN from the folder's VEKTNC.CFG when it names one, and
// reports each damaged entry, and each whose date ADIF cannot hold (QSO_DATE is from 1930 to
// 9999, in UTC), by its line, and any file error to `err`. A write that fails (a full disk, a
// file-size limit) ends the export with the output cut back to its last whole record. The exit
// code.
int WriteQsoLogAsAdif(std::string_view logFile, int outFd, std::FILE* err);

} // namespace vektnc
