#pragma once
// The samapi program of this build, started by a test with the test's environment and ended and
// waited for when the test is done with it.

#include "child_process.h"

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace samapi_test {

class SamapiProgram {
public:
    // Its standard error goes to the descriptor `errors`.
    SamapiProgram(std::vector<std::string> args, int errors) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, errors, 2);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t defaults;
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGPIPE);
        posix_spawnattr_setsigdefault(&attributes, &defaults);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
        args.insert(args.begin(), SAMAPI_PROGRAM);
        std::vector<char*> argv;
        for (std::string& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, SAMAPI_PROGRAM, &actions, &attributes, argv.data(), environ) != 0)
            pid_ = -1;
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
    }
    // Its standard error appended to the file `errors`.
    SamapiProgram(std::vector<std::string> args, const std::string& errors)
        : SamapiProgram(std::move(args), Appending(errors).fd) {}
    ~SamapiProgram() {
        if (pid_ > 0) end(SIGKILL);
    }
    SamapiProgram(const SamapiProgram&) = delete;
    SamapiProgram& operator=(const SamapiProgram&) = delete;

    pid_t pid() const { return pid_; }
    // The wait status after the signal (a program that does not end is killed, and that fails
    // the test).
    int end(int signal = SIGTERM) {
        const int status = vektnc::EndChild(pid_, signal);
        pid_ = -1;
        return status;
    }
    // The wait status of a program that ends by itself, waited for with a bound.
    int wait() {
        const int status = vektnc::AwaitChild(pid_);
        pid_ = -1;
        return status;
    }
    // The exit code of a program that ends by itself; -1 when a signal ended it.
    int exitCode() {
        const int status = wait();
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    struct Appending {
        explicit Appending(const std::string& path)
            : fd(open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600)) {}
        ~Appending() { close(fd); }
        int fd;
    };

    pid_t pid_ = -1;
};

} // namespace samapi_test
