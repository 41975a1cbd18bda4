#include "options.h"

#include "common/tool_options.h"
#include "platform/samapi/samapi_wire.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace vektnc::samapi {

const char* const HelpText =
    "Usage: samapi serve [--db FILE] [--mux N]\n"
    "       samapi import [--db FILE] FOLDER-OR-FILE...\n"
    "       samapi --help | --version\n"
    "\n"
    "A callbook server for the VEKTNC terminal.\n"
    "\n"
    "serve   answers the terminal's callbook lookups on the socket\n"
    "        $XDG_RUNTIME_DIR/samapi-N.sock (without XDG_RUNTIME_DIR:\n"
    "        ${TMPDIR:-/tmp}/samapi-UID-N.sock), N being the multiplex number.\n"
    "import  builds the callbook from the FCC ULS amateur licence files HD.dat,\n"
    "        AM.dat and EN.dat (a folder that holds them, or the files: the\n"
    "        unpacked l_amat.zip), keeping the active licences; the old callbook\n"
    "        stays when the import fails. samapi(1) tells which fields are read.\n"
    "\n"
    "--db FILE      the callbook (default $XDG_DATA_HOME/vektnc/callbook.db, else\n"
    "               ~/.local/share/vektnc/callbook.db)\n"
    "--mux N        the multiplex number, decimal or hexadecimal after '$' (default\n"
    "               from the SAMAPI variable as the terminal reads it, else 153)\n"
    "-h, --help     this text\n"
    "-V, --version  the version\n"
    "An option's value may also follow it after '=' (--db=FILE).\n";

namespace {

enum Option : int { Db = 256, Mux };

constexpr auto LongOptions = tools::WithHelpAndVersion({
    {"db", required_argument, nullptr, Db},
    {"mux", required_argument, nullptr, Mux},
});

// $XDG_DATA_HOME/vektnc/callbook.db when that is an absolute path, else
// <home>/.local/share/vektnc/callbook.db. Null arguments stand for unset variables.
std::string defaultDatabasePath(const char* dataHome, const char* home) {
    if (dataHome != nullptr && dataHome[0] == '/')
        return std::string(dataHome) + "/vektnc/callbook.db";
    return std::string(home != nullptr ? home : "") + "/.local/share/vektnc/callbook.db";
}

// The same from this process's environment (the home from the user database when HOME is unset).
std::string defaultDatabasePath() {
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] == '\0') {
        const passwd* user = getpwuid(geteuid());
        home = user != nullptr ? user->pw_dir : nullptr;
    }
    return defaultDatabasePath(std::getenv("XDG_DATA_HOME"), home);
}
} // namespace

std::optional<Options> ParseOptions(int argc, char** argv, std::string& error) {
    Options options;
    if (argc < 2) {
        error = "no command (try samapi --help)";
        return std::nullopt;
    }
    const std::string command = argv[1];
    if (command == "--help" || command == "-h" || command == "help") return options;
    if (command == "--version" || command == "-V") {
        options.command = Options::Command::Version;
        return options;
    }
    if (command == "serve")
        options.command = Options::Command::Serve;
    else if (command == "import")
        options.command = Options::Command::Import;
    else {
        error = "unknown command '" + command + "' (try samapi --help)";
        return std::nullopt;
    }
    // The options follow the command, in any order with import's files.
    tools::RestartOptions();
    char** const args = argv + 1; // the command stands for the program's name
    for (;;) {
        const int c = getopt_long(argc - 1, args, tools::ShortOptions, LongOptions.data(), nullptr);
        if (c == -1) break;
        const std::string option = tools::OptionAsWritten(args);
        switch (c) {
        case 'h': options.command = Options::Command::Help; return options;
        case 'V': options.command = Options::Command::Version; return options;
        case Db:
            if (*optarg == '\0') {
                error = option + " needs a file";
                return std::nullopt;
            }
            options.db = optarg;
            break;
        case Mux:
            if (options.command != Options::Command::Serve) {
                error = "unknown option '" + option + "' for " + command;
                return std::nullopt;
            }
            options.multiplex = ParseMultiplex(optarg);
            if (!options.multiplex) {
                error = option + " " + optarg + ": not a positive number";
                return std::nullopt;
            }
            break;
        case ':': error = tools::OptionFault(c, args, "'"); return std::nullopt;
        default: error = tools::OptionFault(c, args, "'") + " for " + command; return std::nullopt;
        }
    }
    for (int i = optind + 1; i < argc; ++i) {
        if (options.command == Options::Command::Serve) {
            error = "unexpected argument '" + std::string(argv[i]) + "' for serve";
            return std::nullopt;
        }
        options.inputs.push_back(argv[i]);
    }
    if (options.command == Options::Command::Import && options.inputs.empty()) {
        error = "import needs the folder or the files to read";
        return std::nullopt;
    }
    if (options.db.empty()) options.db = defaultDatabasePath();
    return options;
}

std::string VersionText() {
    return tools::VersionText("samapi");
}

} // namespace vektnc::samapi
