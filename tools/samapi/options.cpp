// SPDX-License-Identifier: GPL-2.0-or-later
#include "options.h"

#include "common/tool_options.h"
#include "platform/samapi/samapi_wire.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace vektnc::samapi {

// Turns the command line into one Options value with its defaults filled in. ParseOptions() takes
// the command word first, lets getopt_long() work through the options, checks each against the
// command with optionFor(), and reads what remains as input files. Defaults come last, so a value
// from the command line wins. A new option needs an entry in the enum, in LongOptions, in
// optionFor(), in the switch of ParseOptions() and in this text, which is kept by hand.
const char* const HelpText =
    "Usage: samapi serve [--db FILE] [--mux N]\n"
    "       samapi import [--db FILE] ZIP-FOLDER-OR-FILE...\n"
    "       samapi update [--db FILE] [--force] DAILY.zip...\n"
    "       samapi fetch [--db FILE] [--base-url URL] [--cache FOLDER]\n"
    "       samapi --help | --version\n"
    "\n"
    "A callbook server for the VEKTNC terminal.\n"
    "\n"
    "serve   answers the terminal's callbook lookups on the socket\n"
    "        $XDG_RUNTIME_DIR/samapi-N.sock (without XDG_RUNTIME_DIR:\n"
    "        ${TMPDIR:-/tmp}/samapi-UID-N.sock), N being the multiplex number.\n"
    "import  builds the callbook from the FCC ULS amateur licence files HD.dat,\n"
    "        AM.dat and EN.dat (the weekly l_amat.zip as published, a folder that\n"
    "        holds them, or the files), keeping the active licences; the old\n"
    "        callbook stays when the import fails. samapi(1) tells which fields\n"
    "        are read.\n"
    "update  applies the FCC's daily files (l_am_sun.zip ... l_am_sat.zip) to the\n"
    "        callbook in the order of their days, each in one transaction, while\n"
    "        serve goes on answering; a day older than the callbook's data is\n"
    "        refused unless --force.\n"
    "fetch   downloads the weekly file when the callbook has none or it is over a\n"
    "        week old, and the daily files after it, then imports and updates.\n"
    "\n"
    "--db FILE      the callbook (default $XDG_DATA_HOME/vektnc/callbook.db, else\n"
    "               ~/.local/share/vektnc/callbook.db)\n"
    "--mux N        the multiplex number, decimal or hexadecimal after '$' (default\n"
    "               from the SAMAPI variable as the terminal reads it, else 153)\n"
    "--force        update: apply days older than the callbook's data too\n"
    "--base-url URL fetch: where the files are (default\n"
    "               https://data.fcc.gov/download/pub/uls)\n"
    "--cache FOLDER fetch: where the downloads are kept (default\n"
    "               $XDG_CACHE_HOME/vektnc/uls, else ~/.cache/vektnc/uls)\n"
    "-h, --help     this text\n"
    "-V, --version  the version\n"
    "An option's value may also follow it after '=' (--db=FILE).\n";

const char* const FccBaseUrl = "https://data.fcc.gov/download/pub/uls";

namespace {

// Numbering from 256 keeps these apart from the characters getopt_long() returns, such as 'h', ':'
// and '?'.
enum Option : int { Db = 256, Mux, Force, BaseUrl, Cache };

// With a null third field getopt_long() returns the fourth, which is the value that optionFor()
// and the switch in ParseOptions() test.
constexpr auto LongOptions = tools::WithHelpAndVersion({
    {"db", required_argument, nullptr, Db},
    {"mux", required_argument, nullptr, Mux},
    {"force", no_argument, nullptr, Force},
    {"base-url", required_argument, nullptr, BaseUrl},
    {"cache", required_argument, nullptr, Cache},
});

// An empty HOME counts as unset. getpwuid() returns storage that a later call may overwrite, so
// the result is copied into a string before it leaves here. When neither source gives a home, the
// result is empty.
std::string homeFolder() {
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] == '\0') {
        const passwd* user = getpwuid(geteuid());
        home = user != nullptr ? user->pw_dir : nullptr;
    }
    return home != nullptr ? home : "";
}

// $XDG_DATA_HOME/vektnc/callbook.db when that is an absolute path, else
// <home>/.local/share/vektnc/callbook.db. Null arguments stand for unset variables.
std::string defaultDatabasePath(const char* dataHome, const char* home) {
    // Testing the first character also turns away an empty variable. For example, "/srv/data"
    // gives /srv/data/vektnc/callbook.db, while "data" is ignored in favour of the home folder.
    if (dataHome != nullptr && dataHome[0] == '/')
        return std::string(dataHome) + "/vektnc/callbook.db";
    return std::string(home != nullptr ? home : "") + "/.local/share/vektnc/callbook.db";
}

// The same from this process's environment (the home from the user database when HOME is unset).
std::string defaultDatabasePath() {
    const std::string home = homeFolder();
    return defaultDatabasePath(std::getenv("XDG_DATA_HOME"), home.c_str());
}

// $XDG_CACHE_HOME/vektnc/uls when that is an absolute path, else <home>/.cache/vektnc/uls.
std::string defaultCache() {
    const char* cacheHome = std::getenv("XDG_CACHE_HOME");
    if (cacheHome != nullptr && cacheHome[0] == '/') return std::string(cacheHome) + "/vektnc/uls";
    return homeFolder() + "/.cache/vektnc/uls";
}

// The commands an option belongs to.
bool optionFor(int option, Options::Command command) {
    switch (option) {
    case Mux: return command == Options::Command::Serve;
    case Force: return command == Options::Command::Update;
    case BaseUrl:
    case Cache: return command == Options::Command::Fetch;
    // This lets --db through for the commands that reach the option loop, and also the help and
    // version letters and getopt's error codes, which the switch in ParseOptions() then handles.
    default: return true;
    }
}
} // namespace

// Returns early for help and version, before any defaults are filled in, so those results carry
// little more than the command. For the other commands `db` is set on success, and for fetch
// `baseUrl` and `cache` too.
std::optional<Options> ParseOptions(int argc, char** argv, std::string& error) {
    Options options;
    if (argc < 2) {
        error = "no command (try samapi --help)";
        return std::nullopt;
    }
    const std::string command = argv[1];
    // The command of a fresh Options is already Help.
    if (command == "--help" || command == "-h" || command == "help") return options;
    if (command == "--version" || command == "-V") {
        options.command = Options::Command::Version;
        return options;
    }
    if (command == "serve")
        options.command = Options::Command::Serve;
    else if (command == "import")
        options.command = Options::Command::Import;
    else if (command == "update")
        options.command = Options::Command::Update;
    else if (command == "fetch")
        options.command = Options::Command::Fetch;
    else {
        error = "unknown command '" + command + "' (try samapi --help)";
        return std::nullopt;
    }
    // The options follow the command, in any order with import's files.
    tools::RestartOptions();
    // getopt_long() skips element 0 as the program's name, so the shifted array makes it start
    // right after the command. Its indices are therefore one lower than those of argv.
    char** const args = argv + 1; // the command stands for the program's name
    for (;;) {
        const int c = getopt_long(argc - 1, args, tools::ShortOptions, LongOptions.data(), nullptr);
        if (c == -1) break;
        const std::string option = tools::OptionAsWritten(args);
        // Checked before the value is looked at, so an option of another command is refused even
        // when its value would be good.
        if (!optionFor(c, options.command)) {
            error = "unknown option '" + option + "' for " + command;
            return std::nullopt;
        }
        switch (c) {
        case 'h': options.command = Options::Command::Help; return options;
        case 'V': options.command = Options::Command::Version; return options;
        case Db:
            // "--db=" arrives as an empty string, not as null. It is refused here because an empty
            // `db` means "not given" further down.
            if (*optarg == '\0') {
                error = option + " needs a file";
                return std::nullopt;
            }
            options.db = optarg;
            break;
        case Mux:
            options.multiplex = ParseMultiplex(optarg);
            // An unset `multiplex` is left for main(), which then turns to the SAMAPI variable, so
            // a bad number has to end here and not pass as absent.
            if (!options.multiplex) {
                error = option + " " + optarg + ": not a positive number";
                return std::nullopt;
            }
            break;
        case Force: options.force = true; break;
        case BaseUrl:
        case Cache:
            // As with --db, an empty value would otherwise be replaced silently by the default.
            if (*optarg == '\0') {
                error = option + " needs a value";
                return std::nullopt;
            }
            (c == BaseUrl ? options.baseUrl : options.cache) = optarg;
            break;
        case ':': error = tools::OptionFault(c, args, "'"); return std::nullopt;
        default: error = tools::OptionFault(c, args, "'") + " for " + command; return std::nullopt;
        }
    }
    const bool readsFiles =
        options.command == Options::Command::Import || options.command == Options::Command::Update;
    // optind counts in `args`, hence the 1 added for argv. For "samapi import --db f a.zip" argc
    // is 5 and optind ends at 3, so the loop starts at argv[4], which is a.zip.
    for (int i = optind + 1; i < argc; ++i) {
        // For serve and fetch a single leftover word is an error.
        if (!readsFiles) {
            error = "unexpected argument '" + std::string(argv[i]) + "' for " + command;
            return std::nullopt;
        }
        options.inputs.push_back(argv[i]);
    }
    if (options.command == Options::Command::Import && options.inputs.empty()) {
        error = "import needs the folder or the files to read";
        return std::nullopt;
    }
    if (options.command == Options::Command::Update && options.inputs.empty()) {
        error = "update needs the daily files to apply";
        return std::nullopt;
    }
    // Emptiness is a reliable sign of "not given" here, since the loop above refused empty values.
    if (options.db.empty()) options.db = defaultDatabasePath();
    // Other commands leave both fields empty, as optionFor() lets only fetch set them.
    if (options.command == Options::Command::Fetch) {
        if (options.baseUrl.empty()) options.baseUrl = FccBaseUrl;
        if (options.cache.empty()) options.cache = defaultCache();
    }
    return options;
}

std::string VersionText() {
    return tools::VersionText("samapi");
}

} // namespace vektnc::samapi
