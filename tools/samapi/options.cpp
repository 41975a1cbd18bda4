#include "options.h"

#include "platform/callbook/samapi_wire.h"

#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <unistd.h>

namespace vektnc::samapi {

const char* const HelpText =
    "Usage: samapi serve [--db FILE] [--mux N]\n"
    "       samapi import [--db FILE] FOLDER-OR-FILE...\n"
    "       samapi --help\n"
    "\n"
    "A callbook server for the VEKTNC terminal.\n"
    "\n"
    "serve   answers the terminal's callbook lookups on the socket\n"
    "        $XDG_RUNTIME_DIR/samapi-N.sock (without XDG_RUNTIME_DIR:\n"
    "        ${TMPDIR:-/tmp}/samapi-UID-N.sock), N being the multiplex number.\n"
    "import  builds the callbook from the FCC ULS amateur licence files HD.dat,\n"
    "        AM.dat and EN.dat (a folder that holds them, or the files), keeping\n"
    "        the active licences; the old callbook stays when the import fails.\n"
    "\n"
    "--db FILE  the callbook (default $XDG_DATA_HOME/vektnc/callbook.db, else\n"
    "           ~/.local/share/vektnc/callbook.db)\n"
    "--mux N    the multiplex number, decimal or hexadecimal after '$' (default\n"
    "           from the SAMAPI variable as the terminal reads it, else 153)\n";

namespace {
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
    if (command == "serve")
        options.command = Options::Command::Serve;
    else if (command == "import")
        options.command = Options::Command::Import;
    else {
        error = "unknown command '" + command + "' (try samapi --help)";
        return std::nullopt;
    }
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool valued = arg == "--db" || arg == "--mux";
        if (valued && i + 1 >= argc) {
            error = arg + " needs a value";
            return std::nullopt;
        }
        if (arg == "--help" || arg == "-h") {
            options.command = Options::Command::Help;
            return options;
        } else if (arg == "--db") {
            options.db = argv[++i];
        } else if (arg == "--mux" && options.command == Options::Command::Serve) {
            options.multiplex = ParseMultiplex(argv[++i]);
            if (!options.multiplex) {
                error = "--mux " + std::string(argv[i]) + ": not a positive number";
                return std::nullopt;
            }
        } else if (arg.starts_with("-") || options.command == Options::Command::Serve) {
            error = "unknown option '" + arg + "' for " + command;
            return std::nullopt;
        } else {
            options.inputs.push_back(arg);
        }
    }
    if (options.command == Options::Command::Import && options.inputs.empty()) {
        error = "import needs the folder or the files to read";
        return std::nullopt;
    }
    if (options.db.empty()) options.db = defaultDatabasePath();
    return options;
}

} // namespace vektnc::samapi
