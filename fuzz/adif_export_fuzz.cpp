// SPDX-License-Identifier: GPL-2.0-or-later
// QSOLOG.VEK as any bytes, written as ADIF (vektnc --adif). Oracles: the output is ASCII and
// well formed as a strict reader takes it: a header ending in <EOH>, then records, each field
// <NAME:LENGTH> followed by exactly LENGTH bytes of printable ASCII, each record ending in
// <EOR> with nothing but line ends between and after them; a record has QSO_DATE (a date),
// TIME_ON (an hour and minute), MODE PKT and no field twice; its CALL carries no AX.25 SSID; a
// BAND is an ADIF band and holds the FREQ beside it; there is one record for each entry the
// log's reader finds with a date ADIF can hold (1930 to 9999; the zone is UTC here, so that the
// entry's date is the record's), and the exit code is 1 exactly when an entry was damaged or
// skipped for its date, 0 otherwise.

#include "fuzz_check.h"
#include "platform/filesystem/files.h"
#include "qso_log/adif_export.h"
#include "qso_log/qso_log.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>

using namespace vektnc;

namespace {

// The bands of ADIF 3.1.4 that a BAND may name, with their edges in MHz.
struct Band {
    std::string_view name;
    double low, high;
};
constexpr Band Bands[] = {
    {"2190m", 0.1357, 0.1378},   {"630m", 0.472, 0.479},      {"560m", 0.501, 0.504},
    {"160m", 1.8, 2.0},          {"80m", 3.5, 4.0},           {"60m", 5.06, 5.45},
    {"40m", 7.0, 7.3},           {"30m", 10.1, 10.15},        {"20m", 14.0, 14.35},
    {"17m", 18.068, 18.168},     {"15m", 21.0, 21.45},        {"12m", 24.89, 24.99},
    {"10m", 28.0, 29.7},         {"8m", 40.0, 45.0},          {"6m", 50.0, 54.0},
    {"5m", 54.000001, 69.9},     {"4m", 70.0, 71.0},          {"2m", 144.0, 148.0},
    {"1.25m", 222.0, 225.0},     {"70cm", 420.0, 450.0},      {"33cm", 902.0, 928.0},
    {"23cm", 1240.0, 1300.0},    {"13cm", 2300.0, 2450.0},    {"9cm", 3300.0, 3500.0},
    {"6cm", 5650.0, 5925.0},     {"3cm", 10000.0, 10500.0},   {"1.25cm", 24000.0, 24250.0},
    {"6mm", 47000.0, 47200.0},   {"4mm", 75500.0, 81000.0},   {"2.5mm", 119980.0, 123000.0},
    {"2mm", 134000.0, 149000.0}, {"1mm", 241000.0, 250000.0}, {"submm", 300000.0, 7500000.0}};

bool digits(std::string_view text, std::size_t count) {
    return text.size() == count && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// One record's fields, checked as they are read.
using Fields = std::map<std::string, std::string>;

void checkRecord(const Fields& fields, std::string_view adif) {
    auto field = [&](const char* name) -> const std::string* {
        const auto found = fields.find(name);
        return found == fields.end() ? nullptr : &found->second;
    };
    const std::string* date = field("QSO_DATE");
    FUZZ_CHECK(date && digits(*date, 8) && *date >= "19300101" && date->substr(4, 2) >= "01" &&
                   date->substr(4, 2) <= "12" && date->substr(6, 2) >= "01" &&
                   date->substr(6, 2) <= "31",
               "a record without a date in QSO_DATE", fuzz::Escaped(adif));
    const std::string* time = field("TIME_ON");
    FUZZ_CHECK(time && digits(*time, 4) && time->substr(0, 2) <= "23" && time->substr(2, 2) <= "59",
               "a record without an hour and minute in TIME_ON", fuzz::Escaped(adif));
    const std::string* mode = field("MODE");
    FUZZ_CHECK(mode && *mode == "PKT", "a record whose MODE is not PKT", fuzz::Escaped(adif));
    if (const std::string* call = field("CALL")) {
        const std::size_t dash = call->rfind('-');
        const std::string ssid = dash == std::string::npos ? "" : call->substr(dash + 1);
        FUZZ_CHECK(dash == 0 || ssid.empty() ||
                       !(digits(ssid, 1) || (digits(ssid, 2) && ssid >= "10" && ssid <= "15")),
                   "a CALL with an SSID", *call);
    }
    if (const std::string* band = field("BAND")) {
        const Band* known = nullptr;
        for (const Band& b : Bands) {
            if (b.name == *band) known = &b;
        }
        FUZZ_CHECK(known != nullptr, "a BAND that ADIF does not name", *band);
        if (const std::string* freq = field("FREQ")) {
            const double mhz = std::strtod(freq->c_str(), nullptr);
            FUZZ_CHECK(mhz >= known->low && mhz <= known->high, "a FREQ outside the BAND beside it",
                       *freq + " in " + *band);
        }
    }
    if (const std::string* freq = field("FREQ")) {
        FUZZ_CHECK(!freq->empty() && freq->find_first_not_of("0123456789.") == std::string::npos &&
                       std::count(freq->begin(), freq->end(), '.') <= 1,
                   "a FREQ that is not a number", *freq);
    }
}

// The records of a strictly read ADIF text; fails on anything a strict reader refuses.
std::size_t strictRecords(std::string_view adif) {
    for (const char c : adif) {
        FUZZ_CHECK(static_cast<unsigned char>(c) < 128 && (c >= 32 || c == '\n'),
                   "the ADIF holds a byte that is not printable ASCII or a line end",
                   fuzz::Escaped(adif));
    }
    FUZZ_CHECK(adif.empty() || adif[0] != '<', "the header does not begin with its text");
    bool header = true;
    std::size_t records = 0;
    Fields fields;
    std::size_t at = 0;
    while (true) {
        const std::size_t open = adif.find('<', at);
        const std::string_view between = adif.substr(at, open - at);
        if (!header) {
            FUZZ_CHECK(between.find_first_not_of(" \n") == std::string_view::npos,
                       "text outside a field", fuzz::Escaped(between));
        }
        if (open == std::string_view::npos) break;
        const std::size_t close = adif.find('>', open);
        FUZZ_CHECK(close != std::string_view::npos, "a field's name is not closed");
        const std::string_view tag = adif.substr(open + 1, close - open - 1);
        at = close + 1;
        if (tag == "EOH" || tag == "EOR") {
            FUZZ_CHECK((tag == "EOH") == header, "an <EOH> after the header or an <EOR> in it",
                       fuzz::Escaped(adif));
            FUZZ_CHECK(tag == "EOH" || !fields.empty(), "an empty record");
            if (tag == "EOR") {
                checkRecord(fields, adif);
                ++records;
            }
            header = false;
            fields.clear();
            continue;
        }
        const std::size_t colon = tag.find(':');
        FUZZ_CHECK(colon != std::string_view::npos && colon > 0, "a field without a length",
                   std::string(tag));
        const std::string name(tag.substr(0, colon));
        FUZZ_CHECK(name.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ_") == std::string::npos,
                   "a field name that is not one", name);
        const std::string_view length = tag.substr(colon + 1);
        FUZZ_CHECK(!length.empty() && length.size() <= 5 &&
                       length.find_first_not_of("0123456789") == std::string_view::npos,
                   "a field's length is not a number", std::string(tag));
        const std::size_t bytes = std::stoul(std::string(length));
        FUZZ_CHECK(bytes > 0, "an empty field is written", name);
        FUZZ_CHECK(at + bytes <= adif.size(), "a field's length runs past the end", name);
        const std::string data(adif.substr(at, bytes));
        FUZZ_CHECK(data.find('\n') == std::string::npos, "a field holds a line end", name);
        // What follows a field's data is the next field, the record's end or a separator:
        // a length that is off shows here.
        FUZZ_CHECK(at + bytes == adif.size() || adif[at + bytes] == ' ' ||
                       adif[at + bytes] == '\n' || adif[at + bytes] == '<',
                   "a field's length is not that of its data", name + ": " + fuzz::Escaped(data));
        FUZZ_CHECK(fields.emplace(name, data).second, "a field twice in a record", name);
        at += bytes;
    }
    FUZZ_CHECK(!header, "the header does not end in <EOH>", fuzz::Escaped(adif));
    FUZZ_CHECK(fields.empty(), "the last record does not end in <EOR>", fuzz::Escaped(adif));
    return records;
}

std::string contents(std::FILE* file) {
    std::string text;
    std::rewind(file);
    for (int c; (c = std::fgetc(file)) != EOF;) text.push_back(static_cast<char>(c));
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool utc = [] {
        setenv("TZ", "UTC0", 1);
        tzset();
        return true;
    }();
    (void)utc;
    fuzz::EnterEmptyScratchDirectory();
    const std::string_view log = fuzz::BytesOf(data, size);
    fuzz::WriteFile(QsoLogFileName, log);

    std::size_t entries = 0;
    bool damaged = false;
    {
        std::optional<DosTextReader> file = DosTextReader::open(QsoLogFileName);
        FUZZ_CHECK(file.has_value(), "the log does not open");
        QsoLogReader reader(*file);
        while (const std::optional<QsoLogReader::Item> item = reader.next()) {
            const QsoEntry* entry = std::get_if<QsoEntry>(&*item);
            if (entry && entry->date.year >= 1930) {
                ++entries;
            } else {
                damaged = true;
            }
        }
    }

    std::FILE* out = std::fopen("out.adi", "w+");
    std::FILE* err = std::fopen("err.txt", "w+");
    FUZZ_CHECK(out != nullptr && err != nullptr, "the output files do not open");
    const int exitCode = WriteQsoLogAsAdif("", fileno(out), err);
    const std::string adif = contents(out), errors = contents(err);
    std::fclose(out);
    std::fclose(err);

    FUZZ_CHECK(exitCode == (damaged ? AdifDamagedExitCode : 0), "the exit code is otherwise",
               std::to_string(exitCode) + ": " + errors);
    FUZZ_CHECK(strictRecords(adif) == entries, "the ADIF holds another number of records",
               std::to_string(entries) + " entries: " + fuzz::Escaped(adif));
    return 0;
}
