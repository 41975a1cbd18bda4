// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The samapi program of this build, started by a test with the test's environment and ended
// (SIGKILL) and waited for when the test is done with it.

#include "child_process.h"

#include <csignal>
#include <string>
#include <vector>

namespace samapi_test {

class SamapiProgram : public vektnc::ChildProgram {
public:
    // Its standard error goes to the descriptor `errors`.
    SamapiProgram(const std::vector<std::string>& args, int errors)
        : ChildProgram(start(args).to(2, errors), SIGKILL) {}
    // Its standard error appended to the file `errors`.
    SamapiProgram(const std::vector<std::string>& args, const std::string& errors)
        : ChildProgram(start(args).appendingTo(2, errors), SIGKILL) {}

    int end(int signal = SIGTERM) { return ChildProgram::end(signal); }

private:
    static vektnc::ProgramStart start(std::vector<std::string> args) {
        args.insert(args.begin(), SAMAPI_PROGRAM);
        return vektnc::ProgramStart(std::move(args));
    }
};

} // namespace samapi_test
