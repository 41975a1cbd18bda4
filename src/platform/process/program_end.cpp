/*
 * Keeps one process-wide list of callbacks under a mutex and empties it on the way to std::exit.
 * Constructing a ProgramEndHook adds an entry and destroying it removes that entry by id, while
 * both exits take the whole list before calling anything. FatalIoError formats its text and leaves
 * through EndProgramWithMessage, which escapes it.
 */
#include "platform/process/program_end.h"

#include "platform/process/signal_events.h"

#include <cerrno>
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

// The list is swapped out under the lock and run without it, so a hook may create or destroy a
// ProgramEndHook without deadlock, and a hook that ends the program again is not run a second
// time.
void runHooks() {
    Hooks& hooks = theHooks();
    std::vector<std::pair<int, std::function<void()>>> list;
    {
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

void EndProgram(int exitCode) {
    runHooks();
    std::fflush(stdout);
    std::exit(exitCode);
}

std::string EscapedForTerminal(std::string_view text) {
    std::string shown;
    for (const char c : text) {
        // Unsigned, so that 0xE9 shifts to 14 and not to a negative index into Hex.
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7f && byte != '\\') {
            shown.push_back(c);
        } else if (byte == '\\') {
            shown += "\\\\";
        } else {
            static constexpr char Hex[] = "0123456789ABCDEF";
            shown += "\\x";
            // ESC, byte 27, gives 27 >> 4 = 1 and 27 & 15 = 11, shown as 1B.
            shown.push_back(Hex[byte >> 4]);
            shown.push_back(Hex[byte & 15]);
        }
    }
    return shown;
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
