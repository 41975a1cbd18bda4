#include "qso_log/adif_export.h"

#include "config/config_file.h"
#include "platform/events/program_end.h"
#include "platform/filesystem/files.h"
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
constexpr unsigned char SharpS = 225, NoBreakSpace = 255;

std::string field(std::string_view name, std::string_view data) {
    const std::string text = AdifText(data);
    return std::string("<").append(name) + ":" + std::to_string(text.size()) + ">" + text + " ";
}

std::string fourDigits(unsigned number) {
    return TwoDigits(number / 100 % 100) + TwoDigits(number % 100);
}

// The operator's callsign from the folder's VEKTNC.CFG; empty, with a note when the file is
// there and cannot be used, when there is none.
std::string stationCallsign(std::FILE* err) {
    int openError = 0;
    std::optional<DosTextReader> file =
        DosTextReader::open(ConfigFileName, DosTextReader::ReadErrors::EndTheFile, &openError);
    std::string problem;
    TerminalConfig config;
    if (!file) {
        if (openError == ENOENT) return "";
        problem = std::string(ConfigFileName) + ": " + std::strerror(openError);
    } else if (const std::optional<ConfigFileError> error = ReadConfigFile(*file, config)) {
        problem = error->message;
    } else {
        return UpperCase(config.OwnCallsign.view());
    }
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
    return "QSOLOG.VEK of VEKTNC as ADIF " + std::string(AdifVersion) + "\n" +
           field("ADIF_VER", AdifVersion) + "\n" + field("PROGRAMID", "VEKTNC") + "\n" +
           field("PROGRAMVERSION", ProgramVersion) + "\n<EOH>\n";
}

std::string AdifRecord(const QsoEntry& entry, std::string_view stationCallsign) {
    const DateTime utc = LocalToUtc({entry.date, entry.time});
    const std::optional<std::string> mhz = FrequencyInMhz(entry.frequency);
    std::string comment;
    auto note = [&](std::string_view label, const std::string& value) {
        if (value.empty()) return;
        if (!comment.empty()) comment += "; ";
        comment += std::string(label) + ": " + value;
    };
    if (!mhz) note("Frequency", entry.frequency);
    note("Mailbox", entry.mailbox);
    note("Home BBS", entry.homeBbs);

    std::string record;
    if (!entry.callsign.empty()) record += field("CALL", entry.callsign);
    record += field("QSO_DATE", fourDigits(utc.date.year) + TwoDigits(utc.date.month) +
                                    TwoDigits(utc.date.day));
    record += field("TIME_ON", TwoDigits(utc.time.hour) + TwoDigits(utc.time.minute));
    record += field("MODE", "PKT");
    if (!entry.name.empty()) record += field("NAME", entry.name);
    if (mhz) record += field("FREQ", *mhz);
    if (!comment.empty()) record += field("COMMENT", comment);
    if (!stationCallsign.empty()) record += field("STATION_CALLSIGN", stationCallsign);
    return record + "<EOR>\n";
}

int WriteQsoLogAsAdif(std::string_view logFile, std::FILE* out, std::FILE* err) {
    const std::string name = ResolveFileName(logFile.empty() ? QsoLogFileName : logFile);
    const std::string shown = EscapedForTerminal(name);
    int error = 0;
    std::optional<DosTextReader> file =
        DosTextReader::open(name, DosTextReader::ReadErrors::EndTheFile, &error);
    if (!file) {
        std::fprintf(err, "vektnc: %s: %s\n", shown.c_str(), std::strerror(error));
        return AdifFileExitCode;
    }
    const std::string station = stationCallsign(err);
    std::fputs(AdifHeader().c_str(), out);
    QsoLogReader reader(*file);
    bool damaged = false;
    while (const std::optional<QsoLogReader::Item> item = reader.next()) {
        if (const QsoEntry* entry = std::get_if<QsoEntry>(&*item)) {
            std::fputs(AdifRecord(*entry, station).c_str(), out);
        } else {
            const QsoLogDamage& damage = std::get<QsoLogDamage>(*item);
            std::fprintf(err, "vektnc: %s:%d: damaged entry skipped: %s\n", shown.c_str(),
                         damage.line, damage.reason.c_str());
            damaged = true;
        }
    }
    if (file->error() != 0) {
        std::fprintf(err, "vektnc: %s: %s\n", shown.c_str(), std::strerror(file->error()));
        return AdifFileExitCode;
    }
    if (std::fflush(out) != 0 || std::ferror(out)) {
        std::fprintf(err, "vektnc: standard output: %s\n", std::strerror(errno ? errno : EIO));
        return AdifFileExitCode;
    }
    return damaged ? AdifDamagedExitCode : 0;
}

} // namespace vektnc
