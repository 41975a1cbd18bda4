// Splitting a ULS record into its first fields.
#include "uls_file.h"

#include <gtest/gtest.h>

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

} // namespace
