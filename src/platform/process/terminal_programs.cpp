#include "platform/process/terminal_programs.h"

#include "platform/files/write_all.h"
#include "platform/process/program_output.h"
#include "platform/process/spawn_setup.h"
#include "platform/terminal/terminal_console.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <memory>
#include <strings.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace vektnc {

namespace {
std::string joined(const std::string& dir, std::string_view name) {
    std::string path = dir;
    path.push_back('/');
    path.append(name);
    return path;
}

bool isProgram(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           access(path.c_str(), X_OK) == 0;
}

// In one directory: the exact spelling, else the first name that matches without case.
std::string findInDirectory(const std::string& dir, const std::string& name) {
    if (const std::string exact = joined(dir, name); isProgram(exact)) return exact;
    std::unique_ptr<DIR, int (*)(DIR*)> listing(opendir(dir.c_str()), closedir);
    if (!listing) return {};
    while (const dirent* entry = readdir(listing.get())) {
        if (strcasecmp(entry->d_name, name.c_str()) != 0) continue;
        const std::string path = joined(dir, entry->d_name);
        if (isProgram(path)) return path;
    }
    return {};
}

std::string environmentValue(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}
} // namespace

std::string FindOnPath(std::string_view name, std::string_view path) {
    const std::string wanted(name);
    if (wanted.empty()) return {};
    if (wanted.find('/') != std::string::npos) return wanted;
    std::size_t from = 0;
    for (;;) {
        const std::size_t end = path.find(':', from);
        const std::string_view entry = path.substr(from, end == path.npos ? path.npos : end - from);
        // An empty entry is the current directory.
        const std::string dir = entry.empty() ? std::string(".") : std::string(entry);
        if (std::string found = findInDirectory(dir, wanted); !found.empty()) return found;
        if (end == std::string_view::npos) return {};
        from = end + 1;
    }
}

TerminalPrograms::TerminalPrograms(TerminalConsole& console, int outputFd)
    : console_(console), outputFd_(outputFd) {}

int TerminalPrograms::runToFile(const std::vector<std::string>& arguments,
                                const std::string& outputFile, int timeoutMs) {
    return RunProgramToFile(arguments, outputFile, timeoutMs);
}

std::string TerminalPrograms::commandInterpreter() {
    for (const char* variable : {"COMSPEC", "SHELL"}) {
        if (std::string value = environmentValue(variable); !value.empty()) return value;
    }
    return "/bin/sh";
}

std::string TerminalPrograms::findProgram(std::string_view name) {
    const char* path = std::getenv("PATH");
    return FindOnPath(name, path != nullptr ? path : "/usr/bin:/bin");
}

int TerminalPrograms::runOnTerminal(const std::vector<std::string>& arguments,
                                    std::string_view banner) {
    if (arguments.empty() || arguments.front().empty()) return ENOENT;
    SpawnSetup setup;
    setup.defaultSignals();
    const std::vector<char*> argv = ArgumentVector(arguments);

    console_.suspend();
    WriteAll(outputFd_, banner);
    pid_t child = -1;
    const int spawned =
        posix_spawn(&child, argv[0], &setup.actions, &setup.attributes, argv.data(), environ);
    if (spawned == 0) {
        while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {}
    }
    console_.resume();
    return spawned;
}

} // namespace vektnc
