#include "options.h"

#include <gtest/gtest.h>

#include <vector>

namespace tncsim {
namespace {
std::optional<SimOptions> parse(std::vector<std::string> args, std::string& error) {
    args.insert(args.begin(), "tncsim");
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    return ParseOptions(static_cast<int>(argv.size()), argv.data(), error);
}

TEST(Options, TakeTheLineAndPersonalityAndRefuseBadValues) {
    std::string error;
    const auto defaults = parse({}, error);
    ASSERT_TRUE(defaults);
    EXPECT_EQ(defaults->baud, 0);
    EXPECT_FALSE(defaults->kpc2);
    EXPECT_EQ(defaults->pactimeMs, 1000);

    const auto given = parse({"--baud", "9600", "--kpc2", "--pactime-ms", "200"}, error);
    ASSERT_TRUE(given) << error;
    EXPECT_EQ(given->baud, 9600);
    EXPECT_TRUE(given->kpc2);
    EXPECT_EQ(given->pactimeMs, 200);

    struct Bad {
        std::vector<std::string> args;
        const char* error;
    };
    const Bad bad[] = {
        {{"--baud"}, "--baud needs a value"},
        {{"--baud", "fast"}, "--baud needs a number from 0 to 4000000"},
        {{"--baud", "-300"}, "--baud needs a number from 0 to 4000000"},
        {{"--baud", "4000001"}, "--baud needs a number from 0 to 4000000"},
        {{"--pactime-ms", "99999999999999999999"}, "--pactime-ms needs a number from 0 to 3600000"},
        {{"--kpc4"}, "unknown option --kpc4 (see --help)"},
    };
    for (const Bad& b : bad) {
        EXPECT_FALSE(parse(b.args, error)) << b.args[0];
        EXPECT_EQ(error, b.error);
    }
}
} // namespace
} // namespace tncsim
