// SPDX-License-Identifier: GPL-2.0-or-later
// `samapi import` over any HD, AM and EN files. Oracles: a failed import leaves the callbook it
// was to replace byte for byte and no file beside it; a successful one leaves only the new
// callbook, in which every callsign of the input found is one of an active (status A) licence
// header of the input, with that header's service code and an operator class and names from
// the input's AM and EN lines, each cut to its reply slot; a clean active header of its own
// identifier and callsign is always found; every problem is one printable line; every damaged
// line of a successfully read HD file is reported as "file:line:" (up to the twenty shown), and
// every line number reported lies within its file.
//
// Input: the HD, AM and EN files, in that order, separated by "~~\n".
//
// Short runs: 5000

#include "callbook_reader.h"
#include "fuzz_check.h"
#include "uls_import.h"

#include <charconv>
#include <filesystem>
#include <map>
#include <set>

using namespace vektnc;
using namespace vektnc::samapi;

namespace {
namespace fs = std::filesystem;

constexpr std::string_view Separator = "~~\n";
const std::string Folder = "uls";
const std::string CallbookFile = "callbook.db";
const std::array<std::string, 3> FileNames{"HD.dat", "AM.dat", "EN.dat"};

// A small valid set, imported once into the callbook that each input's import is to replace.
constexpr std::array<std::string_view, 3> OldSet{
    "HD|1|||W1AW|A|HA|\n", "AM|1||||E|\n",
    "EN|1||||L||ARRL|Hiram|P|Maxim|||||225 Main St|Newington|CT|06111|\n"};

std::vector<std::string_view> fieldsOf(std::string_view line) {
    std::vector<std::string_view> fields;
    for (std::size_t bar; (bar = line.find('|')) != std::string_view::npos;) {
        fields.push_back(line.substr(0, bar));
        line.remove_prefix(bar + 1);
    }
    fields.push_back(line);
    return fields;
}

// The lines of a ULS file: LF ends a line, a CR before it belongs to the ending.
std::vector<std::string_view> linesOf(std::string_view file) {
    std::vector<std::string_view> lines;
    while (!file.empty()) {
        const std::size_t lf = file.find('\n');
        std::string_view line = file.substr(0, lf);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        file = lf == std::string_view::npos ? std::string_view{} : file.substr(lf + 1);
    }
    return lines;
}

std::string_view trim(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string upper(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// A text as a reply slot gives it back.
std::string inSlot(std::string_view text, const Slot& slot) {
    return std::string(text.substr(0, std::min(text.find('\0'), slot.maxLength)));
}

std::optional<std::int64_t> idOf(std::string_view text) {
    std::int64_t id = 0;
    if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != text.npos)
        return std::nullopt;
    std::from_chars(text.data(), text.data() + text.size(), id);
    return id;
}

bool validCallsign(std::string_view callsign) {
    return !callsign.empty() && callsign.size() <= 10 &&
           std::all_of(callsign.begin(), callsign.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
}

struct Header {
    std::size_t line = 0; // 1-based
    std::optional<std::int64_t> id;
    std::string callsign; // trimmed, upper case
    std::string_view status, service;
    bool clean = false; // a usable header record
};

std::vector<Header> headersOf(std::string_view file) {
    std::vector<Header> headers;
    const std::vector<std::string_view> lines = linesOf(file);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].empty()) continue;
        const std::vector<std::string_view> f = fieldsOf(lines[i]);
        Header h;
        h.line = i + 1;
        if (f.size() >= 7 && f[0] == "HD") {
            h.id = idOf(f[1]);
            h.callsign = upper(trim(f[4]));
            h.status = trim(f[5]);
            h.service = trim(f[6]).substr(0, 2);
            h.clean = h.id && validCallsign(trim(f[4])) && !h.status.empty();
        }
        headers.push_back(h);
    }
    return headers;
}

// The values each reply slot may take: from the `index`th field (0-based) of the lines of type
// `type` with at least `minFields` fields.
std::set<std::string> slotValues(std::string_view file, std::string_view type,
                                 std::size_t minFields, std::initializer_list<std::size_t> indices,
                                 const Slot& slot) {
    std::set<std::string> values{""};
    for (std::string_view line : linesOf(file)) {
        const std::vector<std::string_view> f = fieldsOf(line);
        if (f[0] != type || f.size() < minFields) continue;
        for (const std::size_t index : indices) {
            if (index < f.size()) values.insert(inSlot(trim(f[index]), slot));
        }
    }
    return values;
}

bool printable(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= 32 && c < 127; });
}

std::string importInto(const std::array<std::string_view, 3>& files,
                       std::vector<std::string>& problems, bool& ok) {
    fs::create_directory(Folder);
    for (std::size_t i = 0; i < files.size(); ++i)
        fuzz::WriteFile(Folder + "/" + FileNames[i], files[i]);
    ImportSummary summary;
    ok = ImportUls(
        {Folder}, CallbookFile, [&](const std::string& line) { problems.push_back(line); },
        summary);
    std::error_code ignored;
    fs::remove_all(Folder, ignored);
    return fuzz::ReadFile(CallbookFile);
}

// The callbook and its own files (its lock file, its write-ahead log and the log's index).
bool onlyTheCallbookLeft() {
    for (const auto& entry : fs::directory_iterator(".")) {
        const std::string name = entry.path().filename().string();
        if (name != CallbookFile && name != CallbookFile + ".lock" &&
            name != CallbookFile + "-wal" && name != CallbookFile + "-shm")
            return false;
    }
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string oldCallbook = [] {
        fuzz::EnterEmptyScratchDirectory();
        std::vector<std::string> problems;
        bool ok = false;
        std::string bytes = importInto(OldSet, problems, ok);
        FUZZ_CHECK(ok, "the old set does not import", problems.empty() ? "" : problems[0]);
        return bytes;
    }();
    fuzz::EnterEmptyScratchDirectory();
    fuzz::WriteFile(CallbookFile, oldCallbook);

    std::string_view rest = fuzz::BytesOf(data, size);
    std::array<std::string_view, 3> files;
    for (std::string_view& file : files) {
        const std::size_t at = rest.find(Separator);
        file = rest.substr(0, at);
        rest =
            at == std::string_view::npos ? std::string_view{} : rest.substr(at + Separator.size());
    }
    std::vector<std::string> problems;
    bool ok = false;
    const std::string callbook = importInto(files, problems, ok);
    const std::string input = fuzz::Escaped(fuzz::BytesOf(data, size));
    FUZZ_CHECK(onlyTheCallbookLeft(), "the import leaves a file beside the callbook", input);

    std::map<std::string, std::set<std::size_t>> reported; // file name, line numbers
    for (const std::string& problem : problems) {
        FUZZ_CHECK(printable(problem), "a problem is not one printable line",
                   fuzz::Escaped(problem));
        for (std::size_t i = 0; i < FileNames.size(); ++i) {
            const std::string prefix = Folder + "/" + FileNames[i] + ":";
            if (problem.rfind(prefix, 0) != 0 || problem.size() <= prefix.size() ||
                !std::isdigit(static_cast<unsigned char>(problem[prefix.size()])))
                continue;
            const std::size_t line = std::stoul(problem.substr(prefix.size()));
            FUZZ_CHECK(line >= 1 && line <= linesOf(files[i]).size(),
                       "a problem names a line outside its file", problem + "\n" + input);
            reported[FileNames[i]].insert(line);
        }
    }
    if (!ok) {
        FUZZ_CHECK(!problems.empty(), "a failed import reports nothing", input);
        FUZZ_CHECK(callbook == oldCallbook, "a failed import changes the old callbook", input);
        return 0;
    }

    const std::vector<Header> headers = headersOf(files[0]);
    std::size_t damaged = 0;
    for (const Header& h : headers) damaged += !h.clean;
    if (damaged <= 20) {
        for (const Header& h : headers) {
            FUZZ_CHECK(h.clean || reported["HD.dat"].count(h.line),
                       "a damaged HD line is not reported", std::to_string(h.line) + "\n" + input);
        }
    }

    std::set<std::string> classes;
    for (const std::string& c : slotValues(files[1], "AM", 6, {5}, OperatorClassSlot))
        classes.insert(upper(c));
    const std::set<std::string> lastNames = slotValues(files[2], "EN", 19, {7, 10}, LastNameSlot);
    const std::set<std::string> firstNames = slotValues(files[2], "EN", 19, {8}, FirstNameSlot);
    std::set<std::string> initials = slotValues(files[2], "EN", 19, {9}, MiddleInitialSlot);
    initials.insert(" ");
    const std::set<std::string> streets = slotValues(files[2], "EN", 19, {15, 19}, StreetSlot);
    const std::set<std::string> cities = slotValues(files[2], "EN", 19, {16}, CitySlot);
    const std::set<std::string> states = slotValues(files[2], "EN", 19, {17}, StateSlot);
    const std::set<std::string> zips = slotValues(files[2], "EN", 19, {18}, ZipSlot);

    CallbookReader reader(CallbookFile, [](const std::string&) {});
    for (const Header& h : headers) {
        if (h.callsign.empty() || h.callsign.size() > RequestCallsignLength ||
            h.callsign.find('\0') != std::string::npos)
            continue;
        const Reply reply = reader.answer(MakeRequest(h.callsign));
        FUZZ_CHECK(reply[0] == Found || reply[0] == NotFound, "a lookup fails",
                   h.callsign + "\n" + input);
        // A clean active header whose identifier and callsign no other header has is found.
        const bool alone = std::count_if(headers.begin(), headers.end(), [&](const Header& o) {
                               return (o.id && o.id == h.id) || o.callsign == h.callsign;
                           }) == 1;
        FUZZ_CHECK(reply[0] == Found || !(h.clean && h.status == "A" && alone),
                   "an active licence is not found", h.callsign + "\n" + input);
        if (reply[0] != Found) continue;
        FUZZ_CHECK(GetText(reply, CallsignSlot) == h.callsign, "a lookup gives another callsign",
                   h.callsign + "\n" + input);
        const std::string service = GetText(reply, ServiceCodeSlot);
        FUZZ_CHECK(std::any_of(headers.begin(), headers.end(),
                               [&](const Header& o) {
                                   return o.clean && o.status == "A" && o.callsign == h.callsign &&
                                          inSlot(o.service, ServiceCodeSlot) == service;
                               }),
                   "a callsign found is of no active licence of the input with its service",
                   h.callsign + "\n" + input);
        const auto from = [&](const std::set<std::string>& values, const Slot& slot,
                              const char* what) {
            FUZZ_CHECK(values.count(GetText(reply, slot)),
                       std::string("a found ") + what + " is no field of the input",
                       fuzz::Escaped(GetText(reply, slot)) + "\n" + input);
        };
        from(classes, OperatorClassSlot, "operator class");
        from(lastNames, LastNameSlot, "last name");
        from(firstNames, FirstNameSlot, "first name");
        from(initials, MiddleInitialSlot, "middle initial");
        from(streets, StreetSlot, "street");
        from(cities, CitySlot, "city");
        from(states, StateSlot, "state");
        from(zips, ZipSlot, "ZIP code");
    }
    return 0;
}
