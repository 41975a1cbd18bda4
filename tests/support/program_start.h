// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// How a test starts a program, and waits until the program is ready for it (without GoogleTest,
// so that a benchmark can start its programs so too; child_process.h ends them).

#include "test_time.h"

#include <sys/types.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace vektnc {

// A pipe a started program writes one of its streams into (ProgramStart::toPipe), read here.
// Both ends are close-on-exec and closed with the object.
class OutputPipe {
public:
    OutputPipe();
    ~OutputPipe();
    OutputPipe(const OutputPipe&) = delete;
    OutputPipe& operator=(const OutputPipe&) = delete;

    int readEnd() const { return fds_[0]; }
    // What comes until every writer has closed its end (the program has ended, say).
    std::string readToEnd() const;

private:
    friend class ProgramStart;
    void closeWriteEnd();
    int fds_[2] = {-1, -1};
};

// How a test starts a program: its words (the first the program's path, or a name looked up on
// PATH), the folder it runs in and where its standard streams go, each the test's own unless set
// here; the settings are made in the order given. SIGPIPE has its default action in the program
// whatever the test has done with it.
class ProgramStart {
public:
    explicit ProgramStart(std::vector<std::string> words) : words_(std::move(words)) {}

    // The stream from /dev/null (standard input) or into it (the others).
    ProgramStart& toNull(int stream);
    // The stream on a descriptor of the test's, or on another of the program's own streams.
    ProgramStart& to(int stream, int fd);
    // The stream appended to the file at `path`, made with `mode` when it is not there.
    ProgramStart& appendingTo(int stream, const std::string& path, mode_t mode = 0600);
    // The stream into `pipe`, whose write end is closed here once the program has started.
    ProgramStart& toPipe(int stream, OutputPipe& pipe);
    ProgramStart& in(const std::string& folder);

    // The started program's PID; -1 when it could not be started.
    pid_t spawn() const;

private:
    struct Setting {
        enum Kind { Open, Dup, Folder } kind;
        int stream;
        int fd;
        std::string path;
        int flags;
        mode_t mode;
    };
    std::vector<std::string> words_;
    std::vector<Setting> settings_;
    std::vector<OutputPipe*> pipes_;
};

// Waits at most `graceMs` (scaled: ScaledMs) until `ready` holds while the child `pid` runs;
// false when it does not by then, or when the child has ended first (then it has been waited
// for and `pid` is -1).
bool AwaitReady(pid_t& pid, const std::function<bool()>& ready, int graceMs = EventBoundMs);

} // namespace vektnc
