// SPDX-License-Identifier: GPL-2.0-or-later
// Reading a ULS file's lines, and splitting a record into its first fields.
#include "uls_file.h"
#include "uls_fixture.h"
#include "zip_fixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace vektnc::samapi;

// The fields as a plain reading gives them: up to `limit`, the last of them the rest of the
// record up to its next '|'.
std::vector<std::string> plainFields(const std::string& record, std::size_t limit) {
    std::vector<std::string> fields{""};
    for (const char c : record) {
        if (c != '|') {
            fields.back().push_back(c);
        } else {
            if (fields.size() == limit) break;
            fields.emplace_back();
        }
    }
    return fields;
}

std::vector<std::string> split(const std::string& record, std::size_t limit) {
    std::array<std::string_view, 20> fields;
    const std::size_t count = SplitFields(record, fields, limit);
    return std::vector<std::string>(fields.begin(), fields.begin() + count);
}

// Fields cut at every place against the eight bytes read at once: bars first, last and side by
// side, a record without any, one short of the fields asked for or with more, and bytes that
// differ from '|' in one bit only ('|' is 0x7C).
TEST(SplitFields, GivesTheFirstFieldsWhereverTheBarsFall) {
    const std::string noBar = "abc\xFC\x7D\x5C\x3C"
                              "def";
    for (const std::string& record :
         {std::string(), std::string("|"), std::string("||||||||||||||||"), noBar,
          std::string(7, 'x') + "|" + std::string(8, 'y') + "|z", "|" + std::string(15, 'q') + "|",
          std::string("HD|1001|||K1ABC|A|HA|05/01/2019") + std::string(100, '|'),
          std::string(16, '\xFC') + "|" + std::string(7, '\x7D') + "|" + std::string(9, '\0')}) {
        for (const std::size_t limit : {1, 2, 3, 7, 8, 9, 17, 20}) {
            SCOPED_TRACE(testing::PrintToString(record) + ", " + std::to_string(limit));
            EXPECT_EQ(split(record, limit), plainFields(record, limit));
        }
    }
    // Every bar position within two words, with a field or two after it.
    for (std::size_t bar = 0; bar < 24; ++bar) {
        std::string record(24, 'a');
        record[bar] = '|';
        for (const std::size_t limit : {1, 2, 3})
            EXPECT_EQ(split(record, limit), plainFields(record, limit)) << bar;
    }
}

struct Read {
    std::string text;
    bool tooLong, ended;
    bool operator==(const Read&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Read& r) {
    return out << r.text.size() << " bytes" << (r.tooLong ? ", too long" : "")
               << (r.ended ? "" : ", not ended");
}

// The lines as a plain reading of the whole file gives them.
std::vector<Read> plainLines(const std::string& bytes) {
    std::vector<Read> lines;
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t end = std::min(bytes.find('\n', at), bytes.size());
        std::string text = bytes.substr(at, end - at);
        if (!text.empty() && text.back() == '\r') text.pop_back();
        const bool tooLong = text.size() > UlsFile::MaxLine;
        lines.push_back({tooLong ? "" : text, tooLong, end < bytes.size()});
        at = end + 1;
    }
    return lines;
}

std::vector<Read> linesOf(const UlsSource& source) {
    std::string error;
    auto bytes = source.open(error);
    EXPECT_TRUE(bytes) << error;
    const auto file = bytes ? std::make_unique<UlsFile>(std::move(bytes), source.name()) : nullptr;
    std::vector<Read> lines;
    UlsFile::Line line;
    while (file && file->next(line)) {
        EXPECT_EQ(line.number, lines.size() + 1);
        lines.push_back({std::string(line.text), line.tooLong, line.ended});
    }
    EXPECT_EQ(file ? file->error() : "", "");
    return lines;
}

// A file of some megabytes, read in blocks: lines of every length up to the longest kept and
// just past it, with CR LF and LF, longer than a block, one of the longest kept with its CR and
// LF in two blocks, and a last line without its end, each line as a plain reading gives it
// wherever the blocks end; from a file and from a zip file's member, inflated as it is read.
TEST(UlsFile, GivesEveryLineWhereverTheBlocksEnd) {
    std::uint64_t state = 7;
    const auto below = [&state](std::uint64_t n) {
        state ^= state << 13, state ^= state >> 7, state ^= state << 17;
        return static_cast<std::size_t>(state % n);
    };
    // A line of the longest kept whose CR ends the first block and whose LF begins the next.
    std::string bytes(UlsFile::BlockSize - UlsFile::MaxLine - 2, 'x');
    bytes += "\n" + std::string(UlsFile::MaxLine, 'y') + "\r\n";
    const std::size_t edges[] = {0,
                                 1,
                                 UlsFile::MaxLine - 1,
                                 UlsFile::MaxLine,
                                 UlsFile::MaxLine + 1,
                                 UlsFile::MaxLine + 2,
                                 3 * UlsFile::MaxLine,
                                 600 * 1024};
    while (bytes.size() < 3 * 1024 * 1024) {
        const std::size_t length = below(10) == 0 ? edges[below(std::size(edges))] : below(300);
        for (std::size_t i = 0; i < length; ++i)
            bytes.push_back(static_cast<char>("HD|1234 ABC\r\xFC"[below(13)]));
        bytes += below(2) == 0 ? "\r\n" : "\n";
    }
    bytes += "HD|1|||K1ABC|A"; // no line end
    const std::vector<Read> expected = plainLines(bytes);

    samapi_test::TempDir temp;
    samapi_test::WriteFile(temp.file("HD.dat"), bytes);
    EXPECT_EQ(linesOf({temp.file("HD.dat"), {}, 0}), expected);
    samapi_test::WriteZip(temp.file("set.zip"), {{"HD.dat", bytes}});
    EXPECT_EQ(linesOf({temp.file("set.zip"), "HD.dat", 0}), expected);
}

} // namespace
