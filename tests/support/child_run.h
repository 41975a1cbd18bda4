// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A piece of a test run in a child process of its own under a watchdog: something that could
// hang (an open that waits for a FIFO's other end) makes the test fail, not hang.

#include <chrono>
#include <functional>
#include <string>

namespace vektnc {

struct ChildOutcome {
    bool finished = false;   // false: still running at the bound, and then killed
    int exitCode = -1;       // its exit code (0 when the piece returned), or 128 + a signal
    std::string errorOutput; // what it wrote to standard error
};

// The exit code of a piece that ended by an exception.
inline constexpr int ExceptionExitCode = 255;

// Runs `body` in a forked child and waits for it at most `bound` in real time (scaled).
ChildOutcome RunInChild(const std::function<void()>& body,
                        std::chrono::milliseconds bound = std::chrono::seconds(10));

// In a child (of RunInChild or a death test): root becomes the user nobody, with the current
// folder open to it, so that a file's mode applies as it does to an operator; any other user
// stays who it is. Ends the child when the change fails.
void BecomeAnOperator();

} // namespace vektnc
