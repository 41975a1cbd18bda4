// SPDX-License-Identifier: GPL-2.0-or-later
#include "program_start.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Starts child programs with posix_spawn, collects their output and waits for them to become
// ready. The ProgramStart setters only queue settings, which spawn() turns into file actions in
// the same order. Once the child has its copies, spawn() closes this process's write ends of the
// pipes, and AwaitReady() then polls the child it returned.
extern char** environ;

namespace vektnc {

OutputPipe::OutputPipe() {
    if (pipe2(fds_, O_CLOEXEC) != 0) std::abort();
}

OutputPipe::~OutputPipe() {
    for (const int fd : fds_)
        if (fd >= 0) close(fd);
}

std::string OutputPipe::readToEnd() const {
    std::string text;
    char buffer[4096];
    // An interrupted read is retried; end of file or another error ends the loop.
    for (ssize_t n; (n = read(fds_[0], buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR);)
        if (n > 0) text.append(buffer, static_cast<std::size_t>(n));
    return text;
}

void OutputPipe::closeWriteEnd() {
    if (fds_[1] >= 0) close(fds_[1]);
    // The -1 keeps the destructor from closing a number that may since belong to another file.
    fds_[1] = -1;
}

ProgramStart& ProgramStart::toNull(int stream) {
    settings_.push_back(
        {Setting::Open, stream, -1, "/dev/null", stream == STDIN_FILENO ? O_RDONLY : O_WRONLY, 0});
    return *this;
}

ProgramStart& ProgramStart::to(int stream, int fd) {
    // Order matters: output to a file, then error to output, puts both in the file; reversed,
    // error keeps the old output.
    settings_.push_back({Setting::Dup, stream, fd, {}, 0, 0});
    return *this;
}

ProgramStart& ProgramStart::appendingTo(int stream, const std::string& path, mode_t mode) {
    settings_.push_back({Setting::Open, stream, -1, path, O_WRONLY | O_CREAT | O_APPEND, mode});
    return *this;
}

ProgramStart& ProgramStart::toPipe(int stream, OutputPipe& pipe) {
    pipes_.push_back(&pipe);
    // The descriptor number is taken now, so the pipe must live, with its write end open, until
    // spawn().
    return to(stream, pipe.fds_[1]);
}

ProgramStart& ProgramStart::in(const std::string& folder) {
    settings_.push_back({Setting::Folder, -1, -1, folder, 0, 0});
    return *this;
}

pid_t ProgramStart::spawn() const {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    for (const Setting& setting : settings_) {
        switch (setting.kind) {
        case Setting::Open:
            posix_spawn_file_actions_addopen(&actions, setting.stream, setting.path.c_str(),
                                             setting.flags, setting.mode);
            break;
        case Setting::Dup:
            posix_spawn_file_actions_adddup2(&actions, setting.fd, setting.stream);
            break;
        case Setting::Folder:
            posix_spawn_file_actions_addchdir_np(&actions, setting.path.c_str());
            break;
        }
    }
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    // An ignored signal stays ignored across exec, so SIGPIPE is reset explicitly.
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    std::vector<char*> argv;
    // The pointers borrow from words_, which outlives the call.
    for (const std::string& word : words_) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (words_.empty() ||
        posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), environ) != 0)
        pid = -1;
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    // Done after a failed start too; a write end left open here would keep readToEnd() waiting for
    // ever.
    for (OutputPipe* pipe : pipes_) pipe->closeWriteEnd();
    return pid;
}

bool AwaitReady(pid_t& pid, const std::function<bool()>& ready, int graceMs) {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(ScaledMs(graceMs));
    while (pid > 0 && !ready()) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) {
            // The child is reaped, so its number may be reused and must not be signalled.
            pid = -1;
            return false;
        }
        // On time-out pid is kept: the child still runs and is the caller's to end.
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return pid > 0;
}

} // namespace vektnc
