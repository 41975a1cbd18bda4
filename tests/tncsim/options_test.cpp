// SPDX-License-Identifier: GPL-2.0-or-later
#include "options.h"

#include <gtest/gtest.h>

#include <vector>

namespace vektnc::tncsim {
namespace {
// Feeds command lines to the option parser and checks the options it returns or the exact message
// of a refusal. A helper turns a list of strings into the argument array a program receives, and
// the parser gives back either a filled result or nothing plus an error text. The tests cover both
// spellings of a value, the defaults and the limits of the numbers.
std::optional<SimOptions> parse(std::vector<std::string> args, std::string& error) {
    // Takes the place of the program name. The insertion must come before the pointers are
    // collected, because it moves the strings.
    args.insert(args.begin(), "tncsim");
    std::vector<char*> argv;
    // The pointers refer to the strings in `args`, a copy owned by this function, so they stay
    // valid for the length of the call.
    for (std::string& arg : args) argv.push_back(arg.data());
    return ParseOptions(static_cast<int>(argv.size()), argv.data(), error);
}

TEST(Options, TakeEveryOptionWithItsValueAfterASpaceOrAnEqualsSign) {
    const std::vector<std::string> spaced{
        "--link",       "/tmp/tnc",  "--record",   "rec",    "--script",     "events", "--control",
        "ctl",          "--channel", "air",        "--call", "N0AAA",        "--baud", "9600",
        "--seed",       "7",         "--retry-ms", "500",    "--pactime-ms", "200",    "--kpc2",
        "--no-stations"};
    const std::vector<std::string> joined{"--link=/tmp/tnc",  "--record=rec",  "--script=events",
                                          "--control=ctl",    "--channel=air", "--call=N0AAA",
                                          "--baud=9600",      "--seed=7",      "--retry-ms=500",
                                          "--pactime-ms=200", "--kpc2",        "--no-stations"};
    // Both spellings must give the same result. The values differ from the defaults checked in the
    // next test, such as 200 against 1000 for the pactime, so an ignored option would show.
    for (const auto& args : {spaced, joined}) {
        std::string error;
        const auto o = parse(args, error);
        ASSERT_TRUE(o) << args[0] << ": " << error;
        EXPECT_EQ(o->link, "/tmp/tnc");
        EXPECT_EQ(o->record, "rec");
        EXPECT_EQ(o->script, "events");
        EXPECT_EQ(o->control, "ctl");
        EXPECT_EQ(o->channel, "air");
        EXPECT_EQ(o->call, "N0AAA");
        EXPECT_EQ(o->baud, 9600);
        EXPECT_EQ(o->seed, 7u);
        EXPECT_EQ(o->retryMs, 500);
        EXPECT_EQ(o->pactimeMs, 200);
        EXPECT_TRUE(o->kpc2);
        EXPECT_FALSE(o->stations);
        EXPECT_FALSE(o->help || o->version);
    }
    std::string error;
    for (const char* help : {"--help", "-h"}) EXPECT_TRUE(parse({help}, error)->help) << help;
    for (const char* version : {"--version", "-V"})
        EXPECT_TRUE(parse({version}, error)->version) << version;
    EXPECT_EQ(VersionText(), std::string("tncsim (VEKTNC) ") + VEKTNC_VERSION + "\n");
}

TEST(Options, TakeTheLineAndPersonalityAndRefuseBadValues) {
    std::string error;
    const auto defaults = parse({}, error);
    ASSERT_TRUE(defaults);
    // 0 is the value without the option and also the lowest one accepted.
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
    // The cases sit at the edges. 4000001 is one above the limit, and the twenty nines do not fit
    // in 64 bits yet must be refused instead of wrapping. "--baud" alone lacks a value, whereas
    // "--baud=" has an empty one that is not a number. "-300" is read as the value of --baud, not
    // as another option. --kpc2 does not take the COM1 after it as a value.
    const Bad bad[] = {
        {{"--baud"}, "--baud needs a value"},
        {{"--baud", "fast"}, "--baud needs a number from 0 to 4000000"},
        {{"--baud", "-300"}, "--baud needs a number from 0 to 4000000"},
        {{"--baud", "4000001"}, "--baud needs a number from 0 to 4000000"},
        {{"--pactime-ms", "99999999999999999999"}, "--pactime-ms needs a number from 0 to 3600000"},
        {{"--kpc4"}, "unknown option --kpc4 (see --help)"},
        {{"-x"}, "unknown option -x (see --help)"},
        {{"--baud="}, "--baud needs a number from 0 to 4000000"},
        {{"--seed=-1"}, "--seed needs a number from 0 to 4294967295"},
        {{"--kpc2=yes"}, "--kpc2 takes no value (see --help)"},
        {{"--call"}, "--call needs a value"},
        {{"--kpc2", "COM1"}, "unexpected argument COM1 (see --help)"},
    };
    for (const Bad& b : bad) {
        EXPECT_FALSE(parse(b.args, error)) << b.args[0];
        // `error` is reused between the rounds, so a refusal has to replace the earlier text and
        // not add to it.
        EXPECT_EQ(error, b.error);
    }
}
} // namespace
} // namespace vektnc::tncsim
