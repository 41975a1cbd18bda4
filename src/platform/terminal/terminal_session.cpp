// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/terminal/terminal_session.h"

#include "platform/filesystem/write_all.h"
#include "platform/terminal/shell_picture.h"

#include <atomic>
#include <cerrno>
#include <string_view>

namespace vektnc {

namespace {

// xterm's metaSendsEscape: Alt with a key comes as ESC and the key, never as a high byte.
constexpr std::string_view AltAsEscape = "\x1b[?1036h", AltAsEscapeOff = "\x1b[?1036l";
// Where there is no alternate screen, the program's picture is cleared away on the way out.
constexpr std::string_view ClearScreen = "\x1b[H\x1b[2J";

} // namespace

std::string SessionEnterSequence(const TerminalCaps& caps) {
    return caps.enterAltScreen + caps.enableLineDrawing + caps.wrapOff + caps.keypadNormal +
           std::string(AltAsEscape);
}

std::string SessionRestoreSequence(const TerminalCaps& caps) {
    // The console leaves a scroll region set; the whole screen scrolls again.
    std::string out = std::string(caps.scrollRegion.empty() ? "" : "\x1b[r") + "\x1b[0m" +
                      caps.lineDrawing.off + caps.cursorShown + caps.wrapOn +
                      std::string(AltAsEscapeOff);
    out += caps.leaveAltScreen.empty() ? std::string(ClearScreen) : caps.leaveAltScreen;
    return out;
}

namespace {

constexpr std::array<int, 5> CrashSignals = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// What the crash handler needs, set before it is installed.
struct CrashRestore {
    std::string sequence; // set before the handler is armed, never changed while it is
    int inputFd = -1;
    int outputFd = -1;
    termios modes{};
    std::atomic<bool> armed{false};
    std::array<struct sigaction, CrashSignals.size()> previous{};
};
CrashRestore crash;

// Only async-signal-safe calls. SA_RESETHAND has put the default action back, and SA_NODEFER
// lets the raised signal act at once.
void onCrash(int signal) {
    if (crash.armed.exchange(false)) {
        [[maybe_unused]] const auto n =
            write(crash.outputFd, crash.sequence.data(), crash.sequence.size());
        tcsetattr(crash.inputFd, TCSANOW, &crash.modes);
    }
    raise(signal);
}

void armCrashRestore(int inputFd, int outputFd, const termios& modes, const std::string& sequence) {
    crash.sequence = sequence;
    crash.inputFd = inputFd;
    crash.outputFd = outputFd;
    crash.modes = modes;
    crash.armed = true;
    struct sigaction action {};
    action.sa_handler = onCrash;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND | SA_NODEFER;
    for (std::size_t i = 0; i < CrashSignals.size(); ++i)
        sigaction(CrashSignals[i], &action, &crash.previous[i]);
}

void disarmCrashRestore() {
    crash.armed = false;
    for (std::size_t i = 0; i < CrashSignals.size(); ++i)
        sigaction(CrashSignals[i], &crash.previous[i], nullptr);
}

termios rawModes(const termios& saved) {
    termios raw = saved;
    raw.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
    // Output processing stays as it was, so that newline still means a new line.
    raw.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    raw.c_cflag &= ~(CSIZE | PARENB);
    raw.c_cflag |= CS8;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    return raw;
}

} // namespace

TerminalSession::TerminalSession(const TerminalCaps& caps, int inputFd, int outputFd)
    : caps_(caps), enterSequence_(SessionEnterSequence(caps)),
      restoreSequence_(SessionRestoreSequence(caps)), inputFd_(inputFd), outputFd_(outputFd),
      terminationWatch_(SignalEvents::EndSignals()),
      jobControlWatch_(SignalEvents::JobControlSignals()),
      ignoredWatch_({SIGPIPE, SIGXFSZ}, SignalWatch::Disposition::Ignore),
      endHook_([this] { leave(); }) {
    terminal_ = isatty(inputFd) && isatty(outputFd) && tcgetattr(inputFd, &saved_) == 0;
    if (!terminal_) return;
    raw_ = rawModes(saved_);
    armCrashRestore(inputFd_, outputFd_, saved_, restoreSequence_);
    enter();
}

TerminalSession::~TerminalSession() {
    leave();
}

bool TerminalSession::enter() {
    // From the background the change fails: the terminal sends SIGTTOU, a stop.
    if (tcsetattr(inputFd_, TCSANOW, &raw_) != 0) {
        crash.armed = false;
        inside_ = false;
        stopped_ = true;
        return false;
    }
    WriteAll(outputFd_, enterSequence_);
    inside_ = true;
    stopped_ = false;
    crash.armed = true;
    return true;
}

void TerminalSession::restore() {
    crash.armed = false;
    inside_ = false;
    WriteAll(outputFd_, restoreSequence_);
    // Waiting for the output to drain, the call may be interrupted by another request; from the
    // background it would only stop the program again.
    while (tcsetattr(inputFd_, TCSADRAIN, &saved_) != 0 && errno == EINTR && foreground()) {}
}

bool TerminalSession::foreground() const {
    return tcgetpgrp(inputFd_) == getpgrp();
}

void TerminalSession::stopping() {
    if (!terminal_ || left_ || !inside_) return;
    restore();
    stopped_ = true;
}

bool TerminalSession::continued() {
    // Not inside and not stopped: a program run has the terminal, and gives it back itself.
    if (!terminal_ || left_ || (!inside_ && !stopped_)) return false;
    // After a SIGSTOP the shell may have set its own modes and screen meanwhile.
    return enter();
}

void TerminalSession::suspend() {
    if (!terminal_ || !inside_) return;
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &ignore, &interruptActions_[0]);
    sigaction(SIGQUIT, &ignore, &interruptActions_[1]);
    restore();
}

void TerminalSession::resume() {
    if (!terminal_ || left_ || inside_) return;
    enter();
    sigaction(SIGINT, &interruptActions_[0], nullptr);
    sigaction(SIGQUIT, &interruptActions_[1], nullptr);
}

void TerminalSession::keepAfterExit(const ScreenPicture& picture) {
    keptPicture_ = ShellPictureText(picture, caps_);
}

void TerminalSession::leave() {
    if (left_) return;
    left_ = true;
    if (terminal_) {
        if (inside_) restore();
        disarmCrashRestore();
    }
    WriteAll(outputFd_, keptPicture_);
}

} // namespace vektnc
