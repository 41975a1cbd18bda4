// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/events/program_end.h"

#include "platform/events/signal_events.h"
#include "text/terminal_escape.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

namespace vektnc {

namespace {
// Keeps the registered end hooks in one list under a lock and runs them before the process exits.
// A ProgramEndHook adds its function under a fresh id and takes it out by that id when destroyed;
// both ending functions run what is left, then flush and exit.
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
        std::lock_guard guard(hooks.lock);
        // Taken out under the lock but run without it: a hook may then register or remove hooks
        // without a deadlock, and one that ends the program again finds the list empty, so no hook
        // runs twice.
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
    // Finds nothing when the hooks have already been taken to run.
    std::erase_if(hooks.list, [this](const auto& entry) { return entry.first == id_; });
}

void EndProgram(int exitCode) {
    runHooks();
    std::fflush(stdout);
    std::exit(exitCode);
}

void EndProgramWithMessage(int exitCode, const std::string& message) {
    runHooks();
    std::fflush(stdout);
    // The message may quote a file: none of its bytes may act on the user's terminal.
    std::fprintf(stderr, "%s\n", EscapedForTerminal(message).c_str());
    std::fflush(stderr);
    std::exit(exitCode);
}

void FatalIoError(int errorNumber, std::string_view fileName) {
    // A call that an end signal interrupted: the end is the signal's.
    if (errorNumber == EINTR) SignalEvents::CheckTermination();
    EndProgramWithMessage(errorNumber, "I/O error " + std::to_string(errorNumber) + ": " +
                                           std::string(fileName) + ": " +
                                           std::strerror(errorNumber));
}

} // namespace vektnc
