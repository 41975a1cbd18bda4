// SPDX-License-Identifier: GPL-2.0-or-later
#include "child_run.h"

#include "child_process.h"
#include "test_time.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vektnc {

ChildOutcome RunInChild(const std::function<void()>& body, std::chrono::milliseconds bound) {
    ChildOutcome outcome;
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return outcome;
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) {
        close(pipeFds[0]);
        close(pipeFds[1]);
        return outcome;
    }
    if (child == 0) {
        dup2(pipeFds[1], STDERR_FILENO);
        close(pipeFds[0]);
        close(pipeFds[1]);
        // Nothing of the piece may return into the test that forked it.
        try {
            body();
        } catch (...) {
            std::fputs("the piece ended by an exception\n", stderr);
            std::fflush(nullptr);
            _exit(ExceptionExitCode);
        }
        std::fflush(nullptr);
        _exit(0);
    }
    close(pipeFds[1]);
    // Never held by a grandchild that keeps the pipe open.
    fcntl(pipeFds[0], F_SETFL, O_NONBLOCK);
    const auto deadline = std::chrono::steady_clock::now() + Scaled(bound);
    int status = 0;
    bool open = true;
    for (;;) {
        // The output is read meanwhile, so that a child with much to say is not held by a full
        // pipe.
        pollfd output{pipeFds[0], POLLIN, 0};
        if (open && poll(&output, 1, 10) > 0) {
            char buffer[4096];
            const ssize_t got = read(pipeFds[0], buffer, sizeof buffer);
            if (got > 0) outcome.errorOutput.append(buffer, static_cast<std::size_t>(got));
            if (got == 0) open = false;
        } else if (!open) {
            usleep(10 * 1000);
        }
        const pid_t ended = waitpid(child, &status, WNOHANG);
        if (ended == child) {
            outcome.finished = true;
            break;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            kill(child, SIGKILL);
            while (waitpid(child, &status, 0) < 0 && errno == EINTR) {}
            break;
        }
    }
    // What is still in the pipe after the end.
    char buffer[4096];
    ssize_t got = 0;
    while (open && (got = read(pipeFds[0], buffer, sizeof buffer)) > 0) {
        outcome.errorOutput.append(buffer, static_cast<std::size_t>(got));
    }
    close(pipeFds[0]);
    outcome.exitCode = ExitCodeOf(status);
    return outcome;
}

void BecomeAnOperator() {
    if (geteuid() != 0) return;
    constexpr uid_t Nobody = 65534;
    if (chmod(".", 0777) != 0 || setgroups(0, nullptr) != 0 || setgid(Nobody) != 0 ||
        setuid(Nobody) != 0) {
        std::fputs("cannot become the user nobody\n", stderr);
        _exit(ExceptionExitCode);
    }
}

} // namespace vektnc
