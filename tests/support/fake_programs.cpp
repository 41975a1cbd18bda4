// SPDX-License-Identifier: GPL-2.0-or-later
#include "fake_programs.h"

#include "platform/process/program_output.h"

#include <strings.h>

namespace vektnc {

// Resolves names against a case-blind table and stands in for running programs. Both run methods
// log the call before looking at startError, so a failed start is recorded too; only then do the
// hook and the clock advance follow. A name with a slash is returned unchecked, an unknown one
// gives an empty string.
std::string FakePrograms::findProgram(std::string_view name) {
    const std::string wanted(name);
    if (wanted.find('/') != std::string::npos) return wanted;
    for (const auto& [installed, path] : installed_) {
        if (strcasecmp(installed.c_str(), wanted.c_str()) == 0) return path;
    }
    return {};
}

int FakePrograms::runOnTerminal(const std::vector<std::string>& arguments,
                                std::string_view banner) {
    runs_.push_back({arguments, std::string(banner)});
    if (startError != 0) return startError;
    if (during) during();
    clock_.advance(runMs);
    return 0;
}

int FakePrograms::runToFile(const std::vector<std::string>& arguments,
                            const std::string& outputFile, int timeoutMs) {
    runs_.push_back({arguments, {}});
    if (startError != 0) return startError;
    if (during) during();
    clock_.advance(runMs);
    // The clock has already moved by runMs, however long the real program takes.
    return RunProgramToFile(arguments, outputFile, realTimeoutMs != 0 ? realTimeoutMs : timeoutMs);
}

} // namespace vektnc
