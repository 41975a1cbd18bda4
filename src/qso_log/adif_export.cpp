// SPDX-License-Identifier: GPL-2.0-or-later
#include "qso_log/adif_export.h"

#include "config/config_file.h"
#include "platform/events/program_end.h"
#include "platform/filesystem/files.h"
#include "platform/filesystem/line_file.h"
#include "platform/system/utc_time.h"
#include "qso_log/adif_frequency.h"
#include "screen/windows.h"
#include "state/terminal_config.h"
#include "state/terminal_state.h"
#include "text/terminal_escape.h"
#include "text/text_case.h"

#include <cerrno>
#include <cstring>

namespace vektnc {

namespace {
constexpr std::string_view AdifVersion = "3.1.4";

// CP437 from 128 up to the last accented letter (165, Ñ), each as plain ASCII.
constexpr const char* AccentedLetters[] = {
    "C", "u",  "e",  "a", "a", "a", "a", "c", "e", "e", "e", "i", "i", "i", "A", "A", // 128-143
    "E", "ae", "AE", "o", "o", "o", "u", "u", "y", "O", "U", "?", "?", "?", "?", "f", // 144-159
    "a", "i",  "o",  "u", "n", "N"};                                                  // 160-165
// These two lie outside the table's unbroken run from 128 to 165, so AdifText tests for them
// separately.
constexpr unsigned char SharpS = 225, NoBreakSpace = 255;

// A field of ASCII data: its length is that of the bytes written.
std::string field(std::string_view name, std::string_view ascii) {
    // The call sign KB0NYK becomes "<CALL:6>KB0NYK ". The closing space only separates the fields
    // and is not counted.
    return std::string("<").append(name) + ":" + std::to_string(ascii.size()) + ">" +
           std::string(ascii) + " ";
}

// A text the logger keeps in capitals (UpperCase raised only its ASCII letters) as ADIF: its
// letters beyond ASCII become capitals too ("JOSé" is "JOSE").
std::string capitals(std::string_view cp437) {
    // The order matters: UpperCase leaves bytes beyond ASCII alone, so they must be plain letters
    // before it runs. A sharp s comes out as "SS".
    return UpperCase(AdifText(cp437));
}

// A callsign without its AX.25 SSID ("KB0NYK-2" is KB0NYK): the SSID names one of a
// station's packet addresses, and is no part of the callsign.
std::string_view withoutSsid(std::string_view address) {
    // The result is a view into `address`, which must outlive it. Only the last hyphen counts, and
    // one at the very start leaves the text whole, so the callsign is never cut to nothing.
    const std::size_t dash = address.rfind('-');
    if (dash == std::string_view::npos || dash == 0) return address;
    const std::string_view ssid = address.substr(dash + 1);
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    // An SSID is 0 to 15, written without a leading zero: "-7" and "-15" are cut off, while "-16",
    // "-07" and a bare hyphen stay part of the text.
    const bool isSsid = (ssid.size() == 1 && digit(ssid[0])) ||
                        (ssid.size() == 2 && ssid[0] == '1' && ssid[1] >= '0' && ssid[1] <= '5');
    return isSsid ? address.substr(0, dash) : address;
}

std::string fourDigits(unsigned number) {
    // 2024 is put together from 20 and 24. A fifth digit would be lost, so the caller keeps years
    // to 9999 at most.
    return TwoDigits(number / 100 % 100) + TwoDigits(number % 100);
}

// The operator's callsign from the folder's VEKTNC.CFG, as typed; empty, with a note when the file
// is there and cannot be used, when there is none.
std::string stationCallsign(std::FILE* err) {
    int openError = 0;
    std::optional<DosTextReader> file =
        DosTextReader::open(ConfigFileName, DosTextReader::ReadErrors::EndTheFile, &openError);
    std::string problem;
    TerminalConfig config;
    if (!file) {
        // Having no configuration file is an ordinary case and gets no note; any other failure to
        // open it does.
        if (openError == ENOENT) return "";
        problem = std::string(ConfigFileName) + ": " + std::strerror(openError);
    } else if (const std::optional<ConfigFileError> error = ReadConfigFile(*file, config)) {
        problem = error->message;
    } else {
        // Reached only when the file opened and ReadConfigFile reported no error, so a callsign
        // from a half-understood file is not used.
        return std::string(config.OwnCallsign.view());
    }
    // The export goes on without the station's callsign. The message is escaped because it may
    // quote text that would otherwise act on the terminal.
    std::fprintf(err, "vektnc: %s\nvektnc: the records carry no STATION_CALLSIGN\n",
                 EscapedForTerminal(problem).c_str());
    return "";
}
} // namespace

std::string AdifText(std::string_view cp437) {
    std::string ascii;
    ascii.reserve(cp437.size());
    for (const char c : cp437) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 32 && byte < 127) {
            ascii.push_back(c);
        } else if (byte >= 128 && byte - 128u < std::size(AccentedLetters)) {
            // Byte 130 is entry 2, "e".
            ascii += AccentedLetters[byte - 128];
        } else if (byte == SharpS) {
            ascii += "ss";
        } else if (byte == NoBreakSpace) {
            ascii.push_back(' ');
        } else {
            ascii.push_back('?');
        }
    }
    return ascii;
}

std::string AdifHeader() {
    // The header opens with free text because a file starting with "<" would be read as having no
    // header.
    return "QSOLOG.VEK of VEKTNC as ADIF " + std::string(AdifVersion) + "\n" +
           field("ADIF_VER", AdifVersion) + "\n" + field("PROGRAMID", "VEKTNC") + "\n" +
           field("PROGRAMVERSION", ProgramVersion) + "\n<EOH>\n";
}

// The date and time come from `utc` alone; those in `entry` are local and are not used here. The
// caller has already checked the year and cut the SSID from `stationCallsign`.
std::string AdifRecord(const QsoEntry& entry, const DateTime& utc,
                       std::string_view stationCallsign) {
    const AdifFrequency frequency = ReadTypedFrequency(entry.frequency);
    const std::string address = capitals(entry.callsign);
    // `call` points into `address`, so the capitals must stay in a named string until the record
    // is built.
    const std::string_view call = withoutSsid(address);
    std::string comment;
    // Collects what has no field of its own into one comment, as in "Packet address: KB0NYK-2;
    // Mailbox: ABC". Empty values leave no label behind.
    auto note = [&](std::string_view label, std::string_view value) {
        if (value.empty()) return;
        if (!comment.empty()) comment += "; ";
        comment.append(label).append(": ").append(value);
    };
    // What was typed is kept as text only when neither a frequency nor a band could be made of it,
    // so it is not lost.
    if (frequency.mhz.empty() && frequency.band.empty())
        note("Frequency", AdifText(entry.frequency));
    if (call != address) note("Packet address", address);
    note("Mailbox", capitals(entry.mailbox));
    note("Home BBS", capitals(entry.homeBbs));

    std::string record;
    if (!call.empty()) record += field("CALL", call);
    // 5 March 2024 at 14:07 UTC gives 20240305 and 1407. Both come from the same UTC moment, so an
    // evening entry can carry the next day's date.
    record += field("QSO_DATE", fourDigits(utc.date.year) + TwoDigits(utc.date.month) +
                                    TwoDigits(utc.date.day));
    record += field("TIME_ON", TwoDigits(utc.time.hour) + TwoDigits(utc.time.minute));
    record += field("MODE", "PKT");
    if (!entry.name.empty()) record += field("NAME", capitals(entry.name));
    if (!frequency.band.empty()) record += field("BAND", frequency.band);
    if (!frequency.mhz.empty()) record += field("FREQ", frequency.mhz);
    if (!comment.empty()) record += field("COMMENT", comment);
    if (!stationCallsign.empty()) record += field("STATION_CALLSIGN", stationCallsign);
    // The record is returned as one string, so the caller can write it as a unit.
    return record + "<EOR>\n";
}

// The exit code tells the gravest outcome: a failure to open or read the log or to write the
// output comes before damaged or skipped entries, and 0 means that every entry was exported.
int WriteQsoLogAsAdif(std::string_view logFile, int outFd, std::FILE* err) {
    const std::string name = ResolveFileName(logFile.empty() ? QsoLogFileName : logFile);
    const std::string shown = EscapedForTerminal(name);
    int error = 0;
    std::optional<DosTextReader> file =
        DosTextReader::open(name, DosTextReader::ReadErrors::EndTheFile, &error);
    // The log is opened before anything is written, so a missing one leaves the output empty,
    // without even a header.
    if (!file) {
        std::fprintf(err, "vektnc: %s: %s\n", shown.c_str(), std::strerror(error));
        return AdifFileExitCode;
    }
    // withoutSsid returns a view into a temporary string, so the result must be copied into a
    // string within this statement.
    const std::string station(withoutSsid(capitals(stationCallsign(err))));
    const LocalZone zone;
    // Whole records or none: a write that fails part way (a full disk, a file-size limit)
    // leaves the output ending on the last whole record.
    LineFile out = LineFile::onDescriptor(outFd);
    bool written = out.write(AdifHeader());
    QsoLogReader reader(*file);
    bool damaged = false;
    // A failed write, the header's included, ends the loop at once; the cause is reported after
    // the output is closed.
    while (written) {
        const std::optional<QsoLogReader::Item> item = reader.next();
        if (!item) break;
        const QsoEntry* entry = std::get_if<QsoEntry>(&*item);
        // The year is judged in UTC: 31 December 1929 at 20:00, five hours behind UTC, is already
        // 1930 and is exported. For a damaged entry the empty date is never looked at.
        const DateTime utc = entry ? zone.toUtc({entry->date, entry->time}) : DateTime{};
        // QSO_DATE holds the years 1930 to 9999.
        if (entry && utc.date.year >= 1930 && utc.date.year <= 9999) {
            written = out.write(AdifRecord(*entry, utc, station));
        } else if (entry) {
            std::fprintf(err, "vektnc: %s:%d: entry skipped: ADIF holds dates from 1930 to 9999\n",
                         shown.c_str(), reader.line());
            // A skipped entry does not stop the export; it only changes the exit code at the end.
            damaged = true;
        } else {
            const QsoLogDamage& damage = std::get<QsoLogDamage>(*item);
            std::fprintf(err, "vektnc: %s:%d: damaged entry skipped: %s\n", shown.c_str(),
                         damage.line, damage.reason.c_str());
            damaged = true;
        }
    }
    // close() stands first so that it is called even after a failed write, and so that an error
    // appearing only on closing is noticed. EIO fills in when no error number was kept.
    if (!out.close() || !written) {
        std::fprintf(err, "vektnc: standard output: %s\n",
                     std::strerror(out.error() != 0 ? out.error() : EIO));
        return AdifFileExitCode;
    }
    // The log was opened so that a read error looks like the end of the file. Only this check
    // tells a log cut short from a complete one; the entries before the error have already been
    // written.
    if (file->error() != 0) {
        std::fprintf(err, "vektnc: %s: %s\n", shown.c_str(), std::strerror(file->error()));
        return AdifFileExitCode;
    }
    return damaged ? AdifDamagedExitCode : 0;
}

} // namespace vektnc
