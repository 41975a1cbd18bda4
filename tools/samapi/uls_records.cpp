// SPDX-License-Identifier: GPL-2.0-or-later
#include "uls_records.h"

#include "licence_table.h"
#include "uls_file.h"

#include <array>

namespace vektnc::samapi {

namespace {

constexpr std::size_t MostFieldsRead = 20;
using Fields = std::array<std::string_view, MostFieldsRead>;

struct RecordKind {
    std::string_view type;
    std::size_t minFields; // the fields up to the last one needed
    std::size_t fieldsRead;
};
constexpr RecordKind HdKind{"HD", 7, 7};
constexpr RecordKind AmKind{"AM", 6, 6};
constexpr RecordKind EnKind{"EN", 19, 20}; // field 20, the PO box, when there is one

// A field as it may appear in a message: printable, quoted and not too long.
std::string quoted(std::string_view text) {
    std::string out = "\"";
    for (char c : text.substr(0, 24)) {
        const auto byte = static_cast<unsigned char>(c);
        out.push_back(byte >= 32 && byte < 127 ? c : '?');
    }
    if (text.size() > 24) out += "...";
    return out + "\"";
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

// Digits only: a sign is no part of an identifier. At most 18 of them, so that it fits.
bool parseId(std::string_view text, std::int64_t& id) {
    if (text.empty() || text.size() > 18) return false;
    std::int64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    id = value;
    return true;
}

bool validCallsign(std::string_view callsign) {
    if (callsign.empty() || callsign.size() > 10) return false;
    for (char c : callsign)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')))
            return false;
    return true;
}

char upperCased(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// What a record handler found: a good record, a damaged one (with the reason), one that shows the
// file is of no use (with the reason, the place added), or a failure that ends the reading (with
// its message).
struct Verdict {
    enum Kind { Good, Damaged, Refused, Fail } kind = Good;
    std::string text;
};

// Reads the records of the three files, reporting damaged lines and foreign files.
class RecordReader {
public:
    RecordReader(const std::function<void(const std::string&)>& problem, ImportSummary& summary)
        : problem_(problem), summary_(summary) {}

    template <typename Handler>
    bool read(const UlsSource& source, const RecordKind& kind, Handler&& handle);
    // From now on the files are read again for a later round of `table`: only its records are
    // looked at, and nothing is reported or counted a second time.
    void readAgainFor(const LicenceTable& table) { round_ = &table; }

private:
    // In a later round, whether a line is a record of the round (a cheap look at its identifier).
    bool ofTheRound(const UlsFile::Line& line, Fields& fields) const;
    // The reason a line is not a usable record of the kind, or empty. `foreign` tells that the
    // line is no record of this kind at all, which on a file's first record means a foreign file.
    std::string check(const UlsFile::Line& line, const RecordKind& kind, Fields& fields,
                      std::size_t& count, std::int64_t& id, bool& foreign) const;
    void damaged(const std::string& path, std::size_t line, const std::string& reason);

    static constexpr std::size_t ShownPerFile = 20;
    const std::function<void(const std::string&)>& problem_;
    ImportSummary& summary_;
    std::size_t damagedInFile_ = 0;
    const LicenceTable* round_ = nullptr;
};

bool RecordReader::ofTheRound(const UlsFile::Line& line, Fields& fields) const {
    std::int64_t id = 0;
    return !line.tooLong && SplitFields(line.text, fields, 2) == 2 && parseId(fields[1], id) &&
           round_->wanted(id);
}

std::string RecordReader::check(const UlsFile::Line& line, const RecordKind& kind, Fields& fields,
                                std::size_t& count, std::int64_t& id, bool& foreign) const {
    foreign = false;
    if (line.tooLong) return "a line longer than " + std::to_string(UlsFile::MaxLine) + " bytes";
    count = SplitFields(line.text, fields, kind.fieldsRead);
    if (count == 1) {
        foreign = true;
        return "no '|' between fields";
    }
    if (fields[0] != kind.type) {
        foreign = true;
        return "a record of type " + quoted(fields[0]) + " where " + std::string(kind.type) +
               " records belong";
    }
    if (count < kind.minFields)
        return std::to_string(count) + " fields where " + std::string(kind.type) +
               " records have at least " + std::to_string(kind.minFields);
    if (!parseId(fields[1], id))
        return "unique system identifier " + quoted(fields[1]) + " is not a number";
    return {};
}

void RecordReader::damaged(const std::string& path, std::size_t line, const std::string& reason) {
    ++summary_.damagedLines;
    if (++damagedInFile_ <= ShownPerFile)
        problem_(path + ":" + std::to_string(line) + ": " + reason);
}

template <typename Handler>
bool RecordReader::read(const UlsSource& source, const RecordKind& kind, Handler&& handle) {
    std::string error;
    auto bytes = source.open(error);
    if (!bytes) {
        problem_(error);
        return false;
    }
    const std::string path = source.name();
    const auto file = std::make_unique<UlsFile>(std::move(bytes), path);
    damagedInFile_ = 0;
    std::size_t records = 0;
    std::size_t recordFields = kind.minFields; // then the fields of the file's first record
    Fields fields;
    UlsFile::Line line;
    while (file->next(line)) {
        if (round_ != nullptr) {
            if (!ofTheRound(line, fields)) continue;
        } else {
            ++summary_.lines;
        }
        if (!line.tooLong && line.text.empty()) continue;
        std::size_t count = 0;
        std::int64_t id = 0;
        bool foreign = false;
        std::string reason = check(line, kind, fields, count, id, foreign);
        // A later round reads what the first one has checked and reported.
        const bool firstRound = round_ == nullptr;
        if (firstRound && foreign && records == 0 && damagedInFile_ == 0) {
            problem_(path + ":" + std::to_string(line.number) + ": not a ULS " +
                     std::string(kind.type) + " file: " + reason);
            return false;
        }
        // A last line without its line end and short of fields is a file cut short (a download
        // or copy that stopped): importing the rest would replace the callbook with a part of it.
        if (firstRound && !line.ended && !line.tooLong && CountFields(line.text) < recordFields) {
            problem_(path + ":" + std::to_string(line.number) + ": the last line ends after " +
                     std::to_string(CountFields(line.text)) + " of " +
                     std::to_string(recordFields) + " fields: the file is cut short");
            return false;
        }
        if (reason.empty() && records == 0) recordFields = CountFields(line.text);
        if (reason.empty()) {
            Verdict verdict = handle(fields, count, id);
            if (verdict.kind == Verdict::Fail) {
                problem_(verdict.text);
                return false;
            }
            if (verdict.kind == Verdict::Refused) {
                problem_(path + ":" + std::to_string(line.number) + ": " + verdict.text);
                return false;
            }
            reason = std::move(verdict.text);
        }
        if (!firstRound) continue;
        if (reason.empty())
            ++records;
        else
            damaged(path, line.number, reason);
    }
    if (!file->error().empty()) {
        problem_(file->error());
        return false;
    }
    if (round_ != nullptr) return true;
    if (damagedInFile_ > ShownPerFile)
        problem_(path + ": " + std::to_string(damagedInFile_ - ShownPerFile) +
                 " more damaged lines not shown");
    if (damagedInFile_ > records) {
        problem_(path + ": more damaged lines than records: not a usable ULS " +
                 std::string(kind.type) + " file");
        return false;
    }
    return true;
}

Verdict readHeader(LicenceTable& table, const Fields& f, std::int64_t id) {
    const std::string_view callsign = trimmed(f[4]);
    if (!validCallsign(callsign))
        return {Verdict::Damaged, "call sign " + quoted(f[4]) + " is not valid"};
    const std::string_view status = trimmed(f[5]);
    if (status.empty()) return {Verdict::Damaged, "no licence status"};
    const std::string_view service = trimmed(f[6]);
    if (!service.empty() && service != "HA" && service != "HV")
        return {Verdict::Refused, "a licence of the radio service " + quoted(service) +
                                      ": not a file of amateur licences (HA, HV)"};
    table.add(id, callsign, service, status == "A");
    return {};
}

} // namespace

bool ReadLicences(const UlsSources& sources, std::size_t licencesPerRound,
                  const std::function<void(const std::string&)>& problem, ImportSummary& summary,
                  const LicenceSink& sink) {
    summary = ImportSummary{};
    std::string error;
    RecordReader reader(problem, summary);
    LicenceTable table(licencesPerRound);
    auto write = [&](Licence& licence, const CallbookRecord& names) {
        CallbookRecord record = names;
        const std::string callsign = licence.callsignText();
        record.id = table.idOf(licence);
        record.callsign = callsign;
        record.operatorClass = licence.operatorClassText();
        record.serviceCode = licence.serviceText();
        licence.written = true;
        ++summary.licences;
        return sink.write(record, error) ? Verdict{} : Verdict{Verdict::Fail, error};
    };
    for (bool first = true;; first = false) {
        table.beginRound();
        const bool headers =
            reader.read(sources.hd, HdKind, [&](const Fields& f, std::size_t, std::int64_t id) {
                Verdict verdict = readHeader(table, f, id);
                if (first && sink.named && verdict.kind == Verdict::Good) sink.named(id);
                return verdict;
            });
        if (!headers) return false;
        table.settle();
        const bool amateur =
            reader.read(sources.am, AmKind, [&](const Fields& f, std::size_t, std::int64_t id) {
                Licence* licence = table.find(id);
                const std::string_view operatorClass = trimmed(f[5]);
                if (licence != nullptr && !operatorClass.empty())
                    licence->operatorClass = upperCased(operatorClass[0]);
                return Verdict{};
            });
        if (!amateur) return false;
        const bool entities = reader.read(
            sources.en, EnKind, [&](const Fields& f, std::size_t count, std::int64_t id) {
                Licence* licence = table.find(id);
                // The licensee's record; contacts and others of the same licence are passed
                // over.
                if (licence == nullptr || licence->written || trimmed(f[5]) != "L")
                    return Verdict{};
                CallbookRecord names;
                names.lastName = trimmed(f[10]).empty() ? trimmed(f[7]) : trimmed(f[10]);
                names.firstName = trimmed(f[8]);
                names.middleInitial = trimmed(f[9]);
                names.street = trimmed(f[15]);
                if (names.street.empty() && count > 19) names.street = trimmed(f[19]);
                names.city = trimmed(f[16]);
                names.state = trimmed(f[17]);
                names.zip = trimmed(f[18]);
                return write(*licence, names);
            });
        if (!entities) return false;
        // An active licence without a licensee record is still a callsign worth finding.
        for (Licence& licence : table.licences()) {
            if (licence.written) continue;
            if (const Verdict verdict = write(licence, {}); verdict.kind == Verdict::Fail) {
                problem(verdict.text);
                return false;
            }
        }
        if (table.lastRound()) return true;
        if (sink.laterRound) sink.laterRound();
        reader.readAgainFor(table);
    }
}

} // namespace vektnc::samapi
