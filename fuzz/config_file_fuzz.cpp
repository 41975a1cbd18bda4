// SPDX-License-Identifier: GPL-2.0-or-later
// VEKTNC.CFG as any bytes. Oracles: the reader gives either its fault (exit code 100 for a
// file of fewer than eleven lines, 106 for a numeric line that holds no number of its type,
// with a message naming the file and the line) or a record whose fields are those lines with
// every value in its range (TNC type KPC2 or KPC3, logging Y or N, colour names upper case,
// colours 1 to 15, the mailbox callsign derived); writing that record and reading it again
// gives the same record.

#include "config/config_file.h"
#include "fuzz_check.h"
#include "platform/filesystem/files.h"
#include "text/text_case.h"

#include <array>
#include <limits>

using namespace vektnc;

namespace {

struct Outcome {
    TerminalConfig config;
    std::optional<ConfigFileError> error;
};

Outcome readBack(std::string_view file) {
    fuzz::WriteFile(ConfigFileName, file);
    std::optional<DosTextReader> reader = DosTextReader::open(ConfigFileName);
    FUZZ_CHECK(reader.has_value(), "the settings file just written does not open");
    Outcome outcome;
    outcome.error = ReadConfigFile(*reader, outcome.config);
    return outcome;
}

// The number a numeric line holds by the file's rule: blanks, a sign, decimal digits, then
// anything; none when there are no digits or the value does not fit.
std::optional<long long> numberOf(const std::string& line, long long min, long long max) {
    std::size_t i = line.find_first_not_of(" \t");
    if (i == std::string::npos) return std::nullopt;
    if (line[i] == '+') ++i;
    const bool negative = i < line.size() && line[i] == '-';
    if (negative) ++i;
    long long value = 0;
    const std::size_t first = i;
    for (; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i) {
        value = value * 10 + (line[i] - '0');
        if (value > max + 1) return std::nullopt;
    }
    if (i == first) return std::nullopt;
    if (negative) value = -value;
    if (value < min || value > max) return std::nullopt;
    return value;
}

bool allUpperCase(std::string_view text) {
    for (const char c : text) {
        if (c >= 'a' && c <= 'z') return false;
    }
    return true;
}

bool plainLine(std::string_view text) {
    return text.size() <= 255 && text.find_first_of("\r\n\x1a") == std::string_view::npos;
}

bool sameStored(const TerminalConfig& a, const TerminalConfig& b) {
    const auto texts = [](const TerminalConfig& c) {
        return std::array<std::string_view, 7>{
            c.OwnCallsign, c.TypedColourName, c.ReceivedColourName, c.TncType,
            c.EditorName,  c.Callbook,        c.MailboxCallsign};
    };
    return a.ComPort == b.ComPort && a.BaudRate == b.BaudRate && a.StreamSwChar == b.StreamSwChar &&
           a.BlankerMinutes == b.BlankerMinutes && a.AutoLogging == b.AutoLogging &&
           a.TypedColour == b.TypedColour && a.ReceivedColour == b.ReceivedColour &&
           texts(a) == texts(b);
}

// The fault the file must give, by its lines: the first numeric line without a number, or the
// first missing line.
std::optional<int> expectedFault(const std::vector<std::string>& lines) {
    constexpr long long Short = std::numeric_limits<std::int16_t>::min();
    for (std::size_t n = 1; n <= 11; ++n) {
        if (n > lines.size()) return 100;
        const std::string& line = lines[n - 1];
        const bool ok = n == 2 ? numberOf(line, std::numeric_limits<std::int32_t>::min(),
                                          std::numeric_limits<std::int32_t>::max())
                                     .has_value()
                        : n == 1 || n == 9 ? numberOf(line, Short, -Short - 1).has_value()
                                           : true;
        if (!ok) return 106;
    }
    return std::nullopt;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view file = fuzz::BytesOf(data, size);
    const std::vector<std::string> lines = fuzz::DosLines(file, 255);
    const Outcome first = readBack(file);
    const std::optional<int> fault = expectedFault(lines);

    if (first.error) {
        FUZZ_CHECK(fault == first.error->exitCode, "the reader's fault is not the file's",
                   fuzz::Escaped(file) + "\nexit " + std::to_string(first.error->exitCode) + ": " +
                       first.error->message);
        const std::string& message = first.error->message;
        FUZZ_CHECK(message.starts_with(std::string(ConfigFileName) + " ") &&
                       message.find("line ") != std::string::npos,
                   "the fault's message does not name the file and the line", message);
        return 0;
    }
    FUZZ_CHECK(!fault, "a file the reader must refuse gave a record", fuzz::Escaped(file));

    const TerminalConfig& c = first.config;
    FUZZ_CHECK(c.ComPort == *numberOf(lines[0], -32768, 32767) &&
                   c.BaudRate == *numberOf(lines[1], std::numeric_limits<std::int32_t>::min(),
                                           std::numeric_limits<std::int32_t>::max()) &&
                   c.BlankerMinutes == *numberOf(lines[8], -32768, 32767),
               "a number is not the one of its line", fuzz::Escaped(file));
    FUZZ_CHECK(c.OwnCallsign == lines[2] && c.EditorName == lines[7] && c.Callbook == lines[10] &&
                   c.StreamSwChar == (lines[3].empty() ? '\0' : lines[3][0]),
               "a text is not its line", fuzz::Escaped(file));
    FUZZ_CHECK(c.TncType == "KPC2" || c.TncType == "KPC3", "TNC type out of range",
               c.TncType.str());
    FUZZ_CHECK(c.AutoLogging == 'Y' || c.AutoLogging == 'N', "automatic logging out of range");
    FUZZ_CHECK(allUpperCase(c.TypedColourName) && allUpperCase(c.ReceivedColourName),
               "a colour name is not upper case");
    const auto colourOk = [](PcColour colour) {
        const int n = static_cast<int>(colour);
        return n >= 1 && n <= 15;
    };
    FUZZ_CHECK(colourOk(c.TypedColour) && colourOk(c.ReceivedColour), "a colour out of 1 to 15");
    FUZZ_CHECK(c.MailboxCallsign == Text255(c.OwnCallsign.str() + "-1").view(),
               "the mailbox callsign is not the callsign and -1");
    for (const Text255* text : {&c.OwnCallsign, &c.TypedColourName, &c.ReceivedColourName,
                                &c.TncType, &c.EditorName, &c.Callbook}) {
        FUZZ_CHECK(plainLine(*text), "a text holds a line ending or more than 255 characters");
    }

    const std::string written = ConfigFileText(c);
    const Outcome second = readBack(written);
    FUZZ_CHECK(!second.error, "the file written from a record cannot be read",
               fuzz::Escaped(written) + "\n" + (second.error ? second.error->message : ""));
    FUZZ_CHECK(sameStored(c, second.config), "writing and reading again changes the record",
               fuzz::Escaped(file) + "\nwritten: " + fuzz::Escaped(written));
    FUZZ_CHECK(fuzz::DosLines(written, 1000).size() == 11, "the file written has not eleven lines");
    return 0;
}
