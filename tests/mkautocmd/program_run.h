// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Runs the built mkautocmd in a folder of its own, as an operator would: on pipes, or on a
// pseudo-terminal. Run by root, the program runs as the user nobody, so that file permissions
// apply to it as they do to an operator.

#include <filesystem>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <termios.h>
#include <vector>

// A temporary folder that the program may write to.
class ProgramFolder {
public:
    ProgramFolder();
    ~ProgramFolder();
    ProgramFolder(const ProgramFolder&) = delete;
    ProgramFolder& operator=(const ProgramFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // Makes `path` (and so the program's own files) belong to the user the program runs as.
    static void handOver(const std::filesystem::path& path);
    void write(const std::string& name, const std::string& bytes,
               std::filesystem::perms perms = std::filesystem::perms(0644)) const;
    std::string read(const std::string& name) const;
    // The names in the folder, sorted.
    std::vector<std::string> names() const;

private:
    std::filesystem::path path_;
};

struct ProgramRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs the program in `folder` with `input` on its standard input, which then ends.
ProgramRun RunMkAutoCmdProgram(const std::filesystem::path& folder, std::string_view input,
                               const std::vector<std::string>& arguments = {});

// The program on a pseudo-terminal, with colours (TERM=xterm).
class TerminalRun {
public:
    explicit TerminalRun(const std::filesystem::path& folder);
    ~TerminalRun();
    TerminalRun(const TerminalRun&) = delete;
    TerminalRun& operator=(const TerminalRun&) = delete;

    // Types `keys` at once, as a paste or a key's sequence arrives.
    void type(std::string_view keys);
    // Waits until the output so far contains `text`; false after ten seconds.
    bool waitForOutput(std::string_view text);
    // The terminal's mode as the program left or set it.
    termios mode() const;
    // Waits for the end and returns the wait status.
    int waitForEnd();
    pid_t pid() const { return pid_; }
    const std::string& output() const { return output_; }

private:
    void readAvailable(int timeoutMs);
    int master_ = -1;
    int slave_ = -1;
    pid_t pid_ = -1;
    std::string output_;
};
