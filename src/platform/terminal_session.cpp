/*
 * Puts the terminal into raw mode on the alternate screen and gives it back on leaving, on
 * suspension or from a crash handler. enter() and restore() are the pair that switches; inside_
 * records which side the terminal is on, and left_ makes leave() final. The crash handler cannot
 * reach the session object, so it works from the global crash record, whose armed flag follows
 * inside_. When input or output is not a terminal, the modes and the screen are left alone.
 */
#include "platform/terminal_session.h"

#include "platform/shell_picture.h"
#include "platform/write_all.h"

#include <atomic>
#include <string_view>

namespace vektnc {

namespace {

constexpr std::string_view EnterSequence = "\x1b[?1049h\x1b[?7l\x1b[?1l\x1b>";
constexpr std::string_view RestoreSequence = "\x1b[0m\x1b[?25h\x1b[?7h\x1b[?1049l";

constexpr std::array<int, 5> CrashSignals = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// What the crash handler needs, set before it is installed.
struct CrashRestore {
    int inputFd = -1;
    int outputFd = -1;
    termios modes{};
    // Atomic because the handler reads and clears it; clearing it in the same step keeps the
    // restore from running twice.
    std::atomic<bool> armed{false};
    std::array<struct sigaction, CrashSignals.size()> previous{};
};
CrashRestore crash;

// Only async-signal-safe calls. SA_RESETHAND has put the default action back, and SA_NODEFER
// lets the raised signal act at once.
void onCrash(int signal) {
    if (crash.armed.exchange(false)) {
        [[maybe_unused]] const auto n =
            write(crash.outputFd, RestoreSequence.data(), RestoreSequence.size());
        tcsetattr(crash.inputFd, TCSANOW, &crash.modes);
    }
    raise(signal);
}

void armCrashRestore(int inputFd, int outputFd, const termios& modes) {
    crash.inputFd = inputFd;
    crash.outputFd = outputFd;
    crash.modes = modes;
    // Set after the fields above, so that an armed record is a filled one.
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
    // Starting from the user's modes keeps the settings not named here, such as the line speed.
    termios raw = saved;
    raw.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
    // Output processing stays as it was, so that newline still means a new line.
    raw.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    raw.c_cflag &= ~(CSIZE | PARENB);
    raw.c_cflag |= CS8;
    // read() returns as soon as one byte is there, with no timer between bytes.
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    return raw;
}

} // namespace

TerminalSession::TerminalSession(int inputFd, int outputFd)
    : inputFd_(inputFd), outputFd_(outputFd), terminationWatch_({SIGTERM, SIGHUP, SIGINT}),
      endHook_([this] { leave(); }) {
    terminal_ = isatty(inputFd) && isatty(outputFd) && tcgetattr(inputFd, &saved_) == 0;
    if (!terminal_) return;
    raw_ = rawModes(saved_);
    // The handler goes in before enter() changes the terminal, so a crash halfway through still
    // restores it.
    armCrashRestore(inputFd_, outputFd_, saved_);
    enter();
}

TerminalSession::~TerminalSession() {
    leave();
}

void TerminalSession::enter() {
    tcsetattr(inputFd_, TCSANOW, &raw_);
    writeAll(outputFd_, EnterSequence);
    inside_ = true;
    crash.armed = true;
}

void TerminalSession::restore() {
    // Disarmed first, so that a crash from here on does not send the sequence into a terminal
    // already handed back.
    crash.armed = false;
    inside_ = false;
    writeAll(outputFd_, RestoreSequence);
    tcsetattr(inputFd_, TCSADRAIN, &saved_);
}

void TerminalSession::suspend() {
    // A second call must not get through: it would save the ignoring actions over the real ones.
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
    // Raw mode comes first: Ctrl-C is a plain byte again before SIGINT gets its earlier action
    // back.
    enter();
    sigaction(SIGINT, &interruptActions_[0], nullptr);
    sigaction(SIGQUIT, &interruptActions_[1], nullptr);
}

void TerminalSession::keepAfterExit(const ScreenPicture& picture, ColourStyle style) {
    // The text is made now, so the picture need not live until the exit.
    keptPicture_ = shellPictureText(picture, style);
}

void TerminalSession::leave() {
    // Both the end hook and the destructor come here; the second call does nothing, so the picture
    // is printed once.
    if (left_) return;
    left_ = true;
    if (terminal_) {
        if (inside_) restore();
        disarmCrashRestore();
    }
    // Written after restore(), so that it lands on the normal screen and not on the alternate one
    // just left.
    writeAll(outputFd_, keptPicture_);
}

} // namespace vektnc
