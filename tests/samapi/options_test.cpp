// SPDX-License-Identifier: GPL-2.0-or-later
// samapi's command line: the commands, their options in either form, and what is refused.
#include "options.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using namespace vektnc::samapi;
using Command = Options::Command;

// Runs ParseOptions as main would, with the program's name put in as argv[0], so an empty list
// still gives a count of 1. The arguments are taken by value because argv needs writable
// characters and the strings must live until the call returns.
std::optional<Options> parse(std::vector<std::string> args, std::string& error) {
    // Goes in before any pointer is taken: inserting moves the strings, and pointers taken earlier
    // would be left dangling.
    args.insert(args.begin(), "samapi");
    std::vector<char*> argv;
    // No null pointer closes the array, so the count alone bounds it.
    for (std::string& arg : args) argv.push_back(arg.data());
    return ParseOptions(static_cast<int>(argv.size()), argv.data(), error);
}

TEST(SamapiOptions, TakeTheCommandsWithTheirOptionsInEitherFormAndOrder) {
    // Fixes the default callbook for the rows that give no --db: /data with /vektnc/callbook.db
    // after it.
    setenv("XDG_DATA_HOME", "/data", 1);
    const struct {
        std::vector<std::string> args;
        Command command;
        std::string db;
        // Empty where no --mux was given, which differs from any number. $C8 is hexadecimal, 12 *
        // 16 + 8 = 200, so both spellings must give the same value.
        std::optional<int> multiplex;
        // What is left once the options and their values are taken out, in the order given. With
        // --db twice the later one wins, and after "--" even --odd-name is an input.
        std::vector<std::string> inputs;
    } cases[] = {
        {{"serve"}, Command::Serve, "/data/vektnc/callbook.db", {}, {}},
        {{"serve", "--db", "/x.db", "--mux", "200"}, Command::Serve, "/x.db", 200, {}},
        {{"serve", "--db=/x.db", "--mux=$C8"}, Command::Serve, "/x.db", 200, {}},
        {{"import", "uls"}, Command::Import, "/data/vektnc/callbook.db", {}, {"uls"}},
        {{"import", "a", "--db=/x.db", "b", "--db", "/y.db"},
         Command::Import,
         "/y.db",
         {},
         {"a", "b"}},
        {{"import", "--", "--odd-name"},
         Command::Import,
         "/data/vektnc/callbook.db",
         {},
         {"--odd-name"}},
        {{"--help"}, Command::Help, "", {}, {}},
        {{"help"}, Command::Help, "", {}, {}},
        {{"serve", "-h"}, Command::Help, "", {}, {}},
        {{"import", "--help"}, Command::Help, "", {}, {}},
        {{"--version"}, Command::Version, "", {}, {}},
        {{"-V"}, Command::Version, "", {}, {}},
        {{"import", "uls", "--version"}, Command::Version, "", {}, {}},
        {{"update", "l_am_mon.zip", "--db=/x.db", "l_am_tue.zip"},
         Command::Update,
         "/x.db",
         {},
         {"l_am_mon.zip", "l_am_tue.zip"}},
        {{"fetch", "--db", "/x.db"}, Command::Fetch, "/x.db", {}, {}},
    };
    for (const auto& c : cases) {
        std::string error;
        const auto options = parse(c.args, error);
        // Ends the test on a refused command line, since the checks below read through the
        // optional.
        ASSERT_TRUE(options) << c.args[0] << " " << c.args.size() << ": " << error;
        EXPECT_EQ(options->command, c.command) << c.args.back();
        EXPECT_EQ(options->db, c.db) << c.args.back();
        EXPECT_EQ(options->multiplex, c.multiplex) << c.args.back();
        EXPECT_EQ(options->inputs, c.inputs) << c.args.back();
    }
    // update's --force, fetch's address and cache folder, given or by default.
    {
        std::string error;
        // Both ways are checked, so a flag that is stuck on or off fails one of the two lines.
        EXPECT_TRUE(parse({"update", "--force", "a.zip"}, error)->force);
        EXPECT_FALSE(parse({"update", "a.zip"}, error)->force);
        // Gives the cache folder a known root: without --cache, fetch must put /vektnc/uls after
        // it.
        setenv("XDG_CACHE_HOME", "/cache", 1);
        const auto fetch = parse({"fetch"}, error);
        EXPECT_EQ(fetch->baseUrl, "https://data.fcc.gov/download/pub/uls");
        EXPECT_EQ(fetch->cache, "/cache/vektnc/uls");
        const auto given =
            parse({"fetch", "--base-url=http://127.0.0.1:8080/uls", "--cache", "/tmp/uls"}, error);
        EXPECT_EQ(given->baseUrl, "http://127.0.0.1:8080/uls");
        EXPECT_EQ(given->cache, "/tmp/uls");
        unsetenv("XDG_CACHE_HOME");
    }
    // The default callbook where XDG_DATA_HOME is no absolute path: under the home folder.
    const std::string home = std::getenv("HOME") != nullptr ? std::getenv("HOME") : "";
    // The old value was copied into a string first, as the text getenv points to may not outlast a
    // setenv of the same name.
    setenv("HOME", "/home/op", 1);
    // A relative path and an empty one must both be passed over in favour of HOME.
    for (const char* dataHome : {"relative", ""}) {
        setenv("XDG_DATA_HOME", dataHome, 1);
        std::string error;
        EXPECT_EQ(parse({"serve"}, error)->db, "/home/op/.local/share/vektnc/callbook.db")
            << dataHome;
    }
    // The environment belongs to the whole test process, so what was set here would otherwise
    // reach the tests that run after this one.
    setenv("HOME", home.c_str(), 1);
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(VersionText(), std::string("samapi (VEKTNC) ") + VEKTNC_VERSION + "\n");
}

// Each row is refused for one reason and its message is compared whole, so a change of wording in
// the parser has to be made here too. In the row with import and --db, /x.db is the option's value
// and leaves no input, hence the complaint about missing files.
TEST(SamapiOptions, RefuseWhatCannotBeUsedAndSayWhy) {
    const struct {
        std::vector<std::string> args;
        const char* error;
    } cases[] = {
        {{}, "no command (try samapi --help)"},
        {{"start"}, "unknown command 'start' (try samapi --help)"},
        {{"serve", "--db"}, "--db needs a value"},
        {{"serve", "--db="}, "--db needs a file"},
        {{"serve", "--mux", "0"}, "--mux 0: not a positive number"},
        {{"serve", "--mux=x"}, "--mux x: not a positive number"},
        {{"serve", "--bogus"}, "unknown option '--bogus' for serve"},
        {{"serve", "-x"}, "unknown option '-x' for serve"},
        {{"serve", "--help=yes"}, "--help takes no value for serve"},
        {{"serve", "uls"}, "unexpected argument 'uls' for serve"},
        {{"import", "--mux", "200", "uls"}, "unknown option '--mux' for import"},
        {{"import", "--db", "/x.db"}, "import needs the folder or the files to read"},
        {{"update", "--db", "/x.db"}, "update needs the daily files to apply"},
        {{"import", "--force", "uls"}, "unknown option '--force' for import"},
        {{"update", "--cache=/c", "a.zip"}, "unknown option '--cache' for update"},
        {{"fetch", "l_amat.zip"}, "unexpected argument 'l_amat.zip' for fetch"},
        {{"fetch", "--base-url="}, "--base-url needs a value"},
    };
    for (const auto& c : cases) {
        // A new string for each row, so that a message left by the row before cannot pass for this
        // one's.
        std::string error;
        EXPECT_FALSE(parse(c.args, error)) << c.error;
        EXPECT_EQ(error, c.error);
    }
}

} // namespace
