// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The ways out of the program that do not return: each runs the registered end hooks, newest
// first (the serial port is released, the log files are closed, the terminal is restored), then
// exits.

#include <functional>
#include <string>
#include <string_view>

namespace vektnc {

// Registers an end hook for as long as the object lives.
class ProgramEndHook {
public:
    explicit ProgramEndHook(std::function<void()> hook);
    ~ProgramEndHook();
    ProgramEndHook(const ProgramEndHook&) = delete;
    ProgramEndHook& operator=(const ProgramEndHook&) = delete;

private:
    int id_;
};

[[noreturn]] void EndProgram(int exitCode);

// Ends the program and prints `message` on the restored terminal, escaped as above.
[[noreturn]] void EndProgramWithMessage(int exitCode, const std::string& message);

// A file or device operation failed where nothing else handles it: prints
// "I/O error N: <file>: <reason>" on the restored terminal and exits with N. `fileName` names
// the file (or the device, the directory) the operation failed on.
[[noreturn]] void FatalIoError(int errorNumber, std::string_view fileName);

} // namespace vektnc
