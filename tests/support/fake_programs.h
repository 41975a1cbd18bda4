// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Programs that run in virtual time: each run is recorded with its arguments and banner, may
// do something meanwhile (scripted received bytes arrive, a file is written) and may take
// virtual time. Programs are found on a fake PATH of the names given to it.

#include "fake_clock.h"
#include "platform/process/child_programs.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace vektnc {

struct ProgramRun {
    std::vector<std::string> arguments;
    std::string banner;
};

class FakePrograms : public ChildPrograms {
public:
    explicit FakePrograms(FakeClock& clock) : clock_(clock) {}

    // `name` (matched without regard to case) is the program file `path`.
    void install(const std::string& name, const std::string& path) { installed_[name] = path; }
    std::string interpreter = "/bin/sh";
    // What a run does before it ends, and how long it takes.
    std::function<void()> during;
    std::int64_t runMs = 0;
    // The error number a start fails with; 0 lets programs run.
    int startError = 0;
    // When not 0, the time-out of a program run for real, in place of the caller's.
    int realTimeoutMs = 0;

    const std::vector<ProgramRun>& runs() const { return runs_; }

    std::string commandInterpreter() override { return interpreter; }
    std::string findProgram(std::string_view name) override;
    int runOnTerminal(const std::vector<std::string>& arguments, std::string_view banner) override;
    // Recorded like the others, then run for real (a script in the test's folder), unless a
    // start error is set.
    int runToFile(const std::vector<std::string>& arguments, const std::string& outputFile,
                  int timeoutMs) override;

private:
    FakeClock& clock_;
    std::map<std::string, std::string> installed_;
    std::vector<ProgramRun> runs_;
};

} // namespace vektnc
