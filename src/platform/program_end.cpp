/*
 * Runs registered clean-up functions before the process ends. A ProgramEndHook puts its function
 * into one process-wide list when constructed and takes it out when destroyed; both ending
 * functions empty that list and run it, newest first, before they flush output and call exit().
 */
#include "platform/program_end.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

namespace vektnc {

namespace {
struct Hooks {
    std::mutex lock;
    std::vector<std::pair<int, std::function<void()>>> list;
    int nextId = 1;
};

Hooks& theHooks() {
    static Hooks hooks;
    return hooks;
}

void runHooks() {
    Hooks& hooks = theHooks();
    std::vector<std::pair<int, std::function<void()>>> list;
    {
        // The list is taken out under the lock but run after its release, so a hook may itself
        // create or destroy a ProgramEndHook without deadlock.
        std::lock_guard guard(hooks.lock);
        list.swap(hooks.list);
    }
    for (auto it = list.rbegin(); it != list.rend(); ++it) it->second();
}
} // namespace

ProgramEndHook::ProgramEndHook(std::function<void()> hook) {
    Hooks& hooks = theHooks();
    std::lock_guard guard(hooks.lock);
    id_ = hooks.nextId++;
    hooks.list.emplace_back(id_, std::move(hook));
}

ProgramEndHook::~ProgramEndHook() {
    Hooks& hooks = theHooks();
    std::lock_guard guard(hooks.lock);
    std::erase_if(hooks.list, [this](const auto& entry) { return entry.first == id_; });
}

void endProgram(int exitCode) {
    runHooks();
    std::fflush(stdout);
    std::exit(exitCode);
}

void endProgramWithMessage(int exitCode, const std::string& message) {
    runHooks();
    std::fflush(stdout);
    std::fprintf(stderr, "%s\n", message.c_str());
    std::fflush(stderr);
    std::exit(exitCode);
}

void fatalIoError(int errorNumber) {
    // The errno value doubles as exit code: EIO ends with status 5.
    endProgramWithMessage(errorNumber, "I/O error " + std::to_string(errorNumber) + ": " +
                                           std::strerror(errorNumber));
}

} // namespace vektnc
