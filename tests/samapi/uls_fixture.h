// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Small ULS files for the import tests, written into a temporary folder, and the callbook's
// answers read back through the server's reader.

#include "callbook_reader.h"
#include "platform/samapi/samapi_wire.h"
#include "reply.h"
#include "temp_folder.h"
#include "terminal_fixture.h"
#include "uls_import.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace samapi_test {

namespace fs = std::filesystem;
using namespace vektnc::samapi;

// The test's temporary folder (made current while it lives), and files in it.
struct TempDir : vektnc::TempDirectory {
    std::string file(const std::string& name) const { return (path() / name).string(); }
};

// A record of `count` fields with the given ones filled in (numbered from 1, as the FCC
// numbers them).
inline std::string Record(const std::string& type, std::size_t count,
                          const std::map<std::size_t, std::string>& fields) {
    std::string line = type;
    for (std::size_t i = 2; i <= count; ++i) {
        line += '|';
        if (auto it = fields.find(i); it != fields.end()) line += it->second;
    }
    return line;
}

inline std::string Hd(const std::string& id, const std::string& call, const std::string& status,
                      const std::string& service = "HA") {
    return Record("HD", 58, {{2, id}, {5, call}, {6, status}, {7, service}, {8, "05/01/2019"}});
}

inline std::string Am(const std::string& id, const std::string& call,
                      const std::string& operatorClass) {
    return Record("AM", 18, {{2, id}, {5, call}, {6, operatorClass}, {7, "D"}});
}

// `entity` holds, as far as given: entity type, entity name, first name, middle initial,
// last name, street, city, state, ZIP code, PO box.
inline std::string En(const std::string& id, const std::string& call,
                      std::vector<std::string> entity) {
    entity.resize(10);
    return Record("EN", 30,
                  {{2, id},
                   {5, call},
                   {6, entity[0]},
                   {8, entity[1]},
                   {9, entity[2]},
                   {10, entity[3]},
                   {11, entity[4]},
                   {16, entity[5]},
                   {17, entity[6]},
                   {18, entity[7]},
                   {19, entity[8]},
                   {20, entity[9]},
                   {23, "0001234567"}});
}

// Lines joined with CR LF, as the FCC ships them.
inline std::string Lines(const std::vector<std::string>& lines, const char* end = "\r\n") {
    std::string text;
    for (const std::string& line : lines) text += line + end;
    return text;
}

inline void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

using vektnc::ReadFile;

// The three files in a folder of their own.
struct UlsFolder {
    UlsFolder(const TempDir& temp, const std::string& name, const std::string& hd,
              const std::string& am, const std::string& en)
        : path(temp.file(name)) {
        fs::create_directory(path);
        WriteFile(path + "/HD.dat", hd);
        WriteFile(path + "/AM.dat", am);
        WriteFile(path + "/EN.dat", en);
    }
    std::string path;
};

struct ImportRun {
    bool ok = false;
    std::vector<std::string> problems;
    ImportSummary summary;
};

inline ImportRun Import(const std::vector<std::string>& inputs, const std::string& db,
                        std::size_t licencesPerRound = LicenceTable::DefaultCapacity) {
    ImportRun run;
    run.ok = ImportUls(
        inputs, db, [&](const std::string& line) { run.problems.push_back(line); }, run.summary,
        licencesPerRound);
    return run;
}

// The names in the callbook's folder other than the callbook's own files (the callbook, its lock
// file and its write-ahead log's two): what a failed import must not leave behind.
inline std::vector<std::string> StrayFilesBeside(const std::string& db) {
    const std::string own = fs::path(db).filename().string();
    std::vector<std::string> stray;
    for (const auto& entry : fs::directory_iterator(fs::path(db).parent_path())) {
        const std::string name = entry.path().filename().string();
        if (name != own && name != own + ".lock" && name != own + "-wal" && name != own + "-shm")
            stray.push_back(name);
    }
    return stray;
}

// The reply the callbook at `db` gives for a callsign as typed.
inline Reply LookUp(const std::string& db, const std::string& callsign) {
    CallbookReader reader(db, [](const std::string&) {});
    return reader.answer(MakeRequest(callsign));
}

} // namespace samapi_test
