// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Zip files for the tests, made with libzip itself, a member's stated size changed afterwards to
// make the faults of a hostile file, and a callbook's whole content as text to compare two by.

#include "sqlite.h"

#include <cstdint>
#include <cstring>
#include <ctime>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <vector>
#include <zip.h>

namespace samapi_test {

struct ZipEntry {
    std::string name;
    std::string bytes;
    std::time_t modified = 0;
};

// A zip file of deflated members.
inline void WriteZip(const std::string& path, const std::vector<ZipEntry>& entries) {
    int code = 0;
    zip_t* zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    ASSERT_NE(zip, nullptr) << code;
    for (const ZipEntry& entry : entries) {
        zip_source_t* source = zip_source_buffer(zip, entry.bytes.data(), entry.bytes.size(), 0);
        const zip_int64_t index = zip_file_add(zip, entry.name.c_str(), source, ZIP_FL_ENC_UTF_8);
        ASSERT_GE(index, 0) << zip_strerror(zip);
        const auto at = static_cast<zip_uint64_t>(index);
        zip_set_file_compression(zip, at, ZIP_CM_DEFLATE, 0);
        if (entry.modified != 0) zip_file_set_mtime(zip, at, entry.modified, 0);
    }
    ASSERT_EQ(zip_close(zip), 0) << zip_strerror(zip);
}

// A set of the three files in a zip file, as the FCC publishes them, made at `made`.
inline void WriteUlsZip(const std::string& path, const std::string& hd, const std::string& am,
                        const std::string& en, std::time_t made) {
    WriteZip(path, {{"HD.dat", hd, made}, {"AM.dat", am, made}, {"EN.dat", en, made}});
}

// Noon of a local day, as a zip file keeps its members' times.
inline std::time_t LocalNoon(int year, int month, int day) {
    std::tm noon{};
    noon.tm_year = year - 1900;
    noon.tm_mon = month - 1;
    noon.tm_mday = day;
    noon.tm_hour = 12;
    noon.tm_isdst = -1;
    return std::mktime(&noon);
}

inline std::uint32_t Le32(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return value;
}

inline void PutLe32(std::string& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[at + static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * i));
}

// Makes the zip file at `path` state `size` as the inflated size of `member`, in its directory
// and in the member's own header alike.
inline void StateMemberSize(const std::string& path, const std::string& member,
                            std::uint32_t size) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(in), {}};
    bool found = false;
    for (std::size_t at = bytes.find("PK\x01\x02"); at != std::string::npos;
         at = bytes.find("PK\x01\x02", at + 4)) {
        const std::size_t nameLength = Le32(bytes, at + 28) & 0xffff;
        if (bytes.compare(at + 46, nameLength, member) != 0) continue;
        PutLe32(bytes, at + 24, size);
        PutLe32(bytes, Le32(bytes, at + 42) + 22, size);
        found = true;
    }
    ASSERT_TRUE(found) << member;
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Everything a callbook holds, as text: its marks, its tables' definitions and their rows in
// key order; without the dates of its data, when `withDates` is false.
inline std::string DumpCallbook(const std::string& path, bool withDates = true) {
    std::string error;
    vektnc::samapi::Database db = vektnc::samapi::OpenDatabase(path, SQLITE_OPEN_READONLY, error);
    if (!db) return "no callbook: " + error;
    std::string dump;
    for (const char* sql : {"PRAGMA application_id", "PRAGMA user_version",
                            "SELECT type, name, sql FROM sqlite_master ORDER BY name",
                            "SELECT * FROM licence ORDER BY id",
                            withDates ? "SELECT * FROM applied ORDER BY kind, date" : "SELECT 0"}) {
        vektnc::samapi::Statement s = vektnc::samapi::Prepare(db.get(), sql, error);
        if (!s) return dump + "\n" + sql + ": " + error;
        dump += std::string(sql) + "\n";
        while (sqlite3_step(s.get()) == SQLITE_ROW) {
            for (int i = 0; i < sqlite3_column_count(s.get()); ++i) {
                const auto* text = sqlite3_column_text(s.get(), i);
                dump += text != nullptr ? reinterpret_cast<const char*>(text) : "NULL";
                dump += '|';
            }
            dump += '\n';
        }
    }
    return dump;
}

} // namespace samapi_test
