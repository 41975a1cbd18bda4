// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The printer, opened once for the whole run. VEKTNC_LPT1 names it: a device or a file (written
// from its end, created when missing), or "|command arguments" for a print queue that reads the
// output from a pipe; the command is started directly with its words as the argument vector,
// never through a shell. Unset, the printer is the first of /dev/usb/lp0 and /dev/lp0 that
// opens. A terminal device is put into raw mode, so that every byte reaches the printer as it is.

#include "platform/events/program_end.h"
#include "platform/filesystem/file_identity.h"

#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <termios.h>
#include <utility>

namespace vektnc {

class Printer {
public:
    // How long a printer may take no byte at all before a write gives up.
    static constexpr int DefaultStallMs = 5000;

    Printer() = default;
    ~Printer() { close(); }
    Printer(const Printer&) = delete;
    Printer& operator=(const Printer&) = delete;

    // Opens the printer that VEKTNC_LPT1 names (the default devices when it is unset or empty).
    bool openConfigured();
    // Opens `where`, written as VEKTNC_LPT1 would be; an earlier printer is closed first.
    bool open(std::string_view where, int stallMs = DefaultStallMs);
    // Closes the printer; a print queue gets the end of its input and is given a moment to
    // finish its job.
    void close();

    bool isOpen() const { return fd_ >= 0; }
    // Why no printer opened, as a short text for the operator ("/dev/lp0: Permission denied").
    const std::string& failure() const { return failure_; }

    // Writes every byte; false when the printer refuses them or takes none for the stall time,
    // with error() telling why. A print queue that has gone away never ends the program.
    bool write(std::string_view bytes);
    int error() const { return error_; }

    // A printer that is a regular file: its name. A file removed or replaced under the program
    // is opened again under its name, appending, before a write goes to it; what was found
    // there since this was last asked (Same when nothing).
    const std::string& fileName() const { return file_; }
    FileAtName takeReopened() { return std::exchange(reopened_, FileAtName::Same); }

private:
    bool openDevice(const std::string& path, bool create);
    bool startQueue(std::string_view commandLine);
    // The file of the name open in place of one removed or replaced; false when it cannot be.
    bool followName();

    int fd_ = -1;
    std::string file_; // the path of a printer that is a regular file
    FileAtName reopened_ = FileAtName::Same;
    pid_t child_ = -1;
    std::optional<termios> savedMode_;
    std::optional<ProgramEndHook> closeAtEnd_;
    int stallMs_ = DefaultStallMs;
    std::string failure_ = "not opened";
    int error_ = 0;
};

} // namespace vektnc
