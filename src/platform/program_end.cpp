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

Hooks& TheHooks() {
    static Hooks hooks;
    return hooks;
}

void RunHooks() {
    Hooks& hooks = TheHooks();
    std::vector<std::pair<int, std::function<void()>>> list;
    {
        std::lock_guard guard(hooks.lock);
        list.swap(hooks.list);
    }
    for (auto it = list.rbegin(); it != list.rend(); ++it) it->second();
}
} // namespace

ProgramEndHook::ProgramEndHook(std::function<void()> hook) {
    Hooks& hooks = TheHooks();
    std::lock_guard guard(hooks.lock);
    id_ = hooks.nextId++;
    hooks.list.emplace_back(id_, std::move(hook));
}

ProgramEndHook::~ProgramEndHook() {
    Hooks& hooks = TheHooks();
    std::lock_guard guard(hooks.lock);
    std::erase_if(hooks.list, [this](const auto& entry) { return entry.first == id_; });
}

void EndProgram(int exitCode) {
    RunHooks();
    std::fflush(stdout);
    std::exit(exitCode);
}

void EndProgramWithMessage(int exitCode, const std::string& message) {
    RunHooks();
    std::fflush(stdout);
    std::fprintf(stderr, "%s\n", message.c_str());
    std::fflush(stderr);
    std::exit(exitCode);
}

void FatalIoError(int errorNumber) {
    EndProgramWithMessage(errorNumber, "I/O error " + std::to_string(errorNumber) + ": " +
                                           std::strerror(errorNumber));
}

} // namespace vektnc
