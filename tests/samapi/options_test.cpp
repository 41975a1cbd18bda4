// samapi's command line: the commands, their options in either form, and what is refused.
#include "options.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using namespace vektnc::samapi;
using Command = Options::Command;

// Turns a list of words into the argc and argv that `ParseOptions` takes, so each test is a table
// of command lines with the options or the error text expected. The program name goes in before
// the pointers are gathered, because inserting can move the strings they point into. The pointers
// are good only during the call, as `args` is a local copy.
std::optional<Options> parse(std::vector<std::string> args, std::string& error) {
    args.insert(args.begin(), "samapi");
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    return ParseOptions(static_cast<int>(argv.size()), argv.data(), error);
}

TEST(SamapiOptions, TakeTheCommandsWithTheirOptionsInEitherFormAndOrder) {
    // Fixes the default callbook path, which would otherwise depend on who runs the test.
    setenv("XDG_DATA_HOME", "/data", 1);
    // Where an option is repeated the last one wins, so /y.db replaces /x.db, and inputs keep
    // their order around options. "$C8" is hexadecimal, 12 * 16 + 8 = 200. After "--" a word with
    // dashes is an input.
    const struct {
        std::vector<std::string> args;
        Command command;
        std::string db;
        std::optional<int> multiplex;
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
    };
    for (const auto& c : cases) {
        std::string error;
        const auto options = parse(c.args, error);
        // Stops the test here, since the checks below dereference the result.
        ASSERT_TRUE(options) << c.args[0] << " " << c.args.size() << ": " << error;
        EXPECT_EQ(options->command, c.command) << c.args.back();
        EXPECT_EQ(options->db, c.db) << c.args.back();
        EXPECT_EQ(options->multiplex, c.multiplex) << c.args.back();
        EXPECT_EQ(options->inputs, c.inputs) << c.args.back();
    }
    // The default callbook where XDG_DATA_HOME is no absolute path: under the home folder.
    const std::string home = std::getenv("HOME") != nullptr ? std::getenv("HOME") : "";
    setenv("HOME", "/home/op", 1);
    for (const char* dataHome : {"relative", ""}) {
        setenv("XDG_DATA_HOME", dataHome, 1);
        std::string error;
        EXPECT_EQ(parse({"serve"}, error)->db, "/home/op/.local/share/vektnc/callbook.db")
            << dataHome;
    }
    // The environment belongs to the whole process, so later tests would see these values. A HOME
    // that was unset comes back as an empty one.
    setenv("HOME", home.c_str(), 1);
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(VersionText(), std::string("samapi (VEKTNC) ") + VEKTNC_VERSION + "\n");
}

TEST(SamapiOptions, RefuseWhatCannotBeUsedAndSayWhy) {
    // An option at the end without a value and one with an empty value get different messages, and
    // --mux is known to serve but not to import.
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
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(parse(c.args, error)) << c.error;
        // The text is compared in full, so rewording a message means changing it here too.
        EXPECT_EQ(error, c.error);
    }
}

} // namespace
