// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The program's hold on the user's terminal: raw input (every key, Ctrl-C, Ctrl-S and Ctrl-Q
// included, reaches the program as a byte), the alternate screen where the terminal has one, no
// automatic wrap, Alt sent as an ESC prefix (xterm's metaSendsEscape). Everything
// is put back on every way out: the destructor, the end hooks of EndProgram and FatalIoError,
// a termination request (SIGTERM, SIGHUP, SIGINT and every other signal that would end the
// program: recorded, then acted on by the waits through EndProgram(128 + signal)) and a crash
// (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT: the terminal is restored from the handler, then the
// signal kills the program as it would have). SIGPIPE and SIGXFSZ are ignored meanwhile, so that
// the write fails instead. A stop (SIGTSTP, or SIGTTIN and SIGTTOU from the background) gives
// the terminal back as the end does, for the time of the stop; the continue takes it again.
// One session at a time.

#include "platform/events/program_end.h"
#include "platform/events/signal_events.h"
#include "platform/terminal/cell.h"
#include "platform/terminal/rendition.h"
#include "platform/terminal/terminal_caps.h"

#include <array>
#include <csignal>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace vektnc {

// What the session sends to take the terminal and to give it back.
std::string SessionEnterSequence(const TerminalCaps& caps);
std::string SessionRestoreSequence(const TerminalCaps& caps);

class TerminalSession {
public:
    // `caps` must outlive the session.
    explicit TerminalSession(const TerminalCaps& caps, int inputFd = STDIN_FILENO,
                             int outputFd = STDOUT_FILENO);
    ~TerminalSession();
    TerminalSession(const TerminalSession&) = delete;
    TerminalSession& operator=(const TerminalSession&) = delete;

    // Input and output are a terminal, now in the program's modes. When not, the session
    // changes nothing but still turns termination requests into an orderly end.
    bool isTerminal() const { return terminal_; }

    // Hands the terminal back as it was (for a program run in the foreground) and takes it
    // again; the console paints nothing in between and the whole picture after. In between, the
    // program ignores SIGINT and SIGQUIT as system() does, since the terminal now sends them to
    // the whole foreground group on Ctrl-C and Ctrl-\; the program started must be given their
    // default action (posix_spawnattr_setsigdefault).
    void suspend();
    void resume();
    // The terminal is the user's again, for now or for good.
    bool handedBack() const { return terminal_ && !inside_; }

    // The program stops: the terminal goes back as it was, unless a program run has it.
    void stopping();
    // The program was continued (after its own stop or a SIGSTOP): the terminal is taken again,
    // modes and all, unless a program run has it or the program is in the background (then the
    // attempt stops it, and the next continue tries again). True when the whole picture must
    // be painted.
    bool continued();

    // `picture` is printed on the normal screen when the terminal is given back, so that it
    // stays in the user's shell after the program has ended. Without an alternate screen the
    // terminal is cleared first, so that it shows the picture once.
    void keepAfterExit(const ScreenPicture& picture);

    // Gives the terminal back for good (and prints the kept picture).
    void leave();

    int outputFd() const { return outputFd_; }
    const TerminalCaps& caps() const { return caps_; }

private:
    // False when the terminal could not be taken (from the background).
    bool enter();
    void restore();
    bool foreground() const;

    const TerminalCaps& caps_;
    std::string enterSequence_, restoreSequence_;
    int inputFd_;
    int outputFd_;
    bool terminal_ = false;
    bool inside_ = false;
    bool left_ = false;
    bool stopped_ = false; // given back for a stop, to be taken again
    termios saved_{};
    termios raw_{};
    std::array<struct sigaction, 2> interruptActions_{};
    std::string keptPicture_;
    SignalWatch terminationWatch_;
    SignalWatch jobControlWatch_;
    SignalWatch ignoredWatch_;
    ProgramEndHook endHook_;
};

} // namespace vektnc
