// SPDX-License-Identifier: GPL-2.0-or-later
#include "single_key_mode.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <termios.h>
#include <unistd.h>

namespace vektnc::mkautocmd {

namespace {

constexpr std::array EndingSignals{SIGINT, SIGQUIT, SIGTERM, SIGHUP};

// The signal handlers can reach only what is stored here; one mode is active at a time.
int modeFd = -1;
termios terminalMode{};
termios keyMode{};
std::array<struct sigaction, EndingSignals.size()> previousEnding{};
struct sigaction previousStop {};

void install(int signal, void (*handler)(int), struct sigaction* previous) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, previous);
}

// Gives the terminal its mode back, then lets the signal end the program as it would have.
void onEndingSignal(int signal) {
    tcsetattr(modeFd, TCSANOW, &terminalMode);
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
    raise(signal);
}

// Ctrl-Z: the shell gets the terminal in its own mode; on resuming, keys come singly again.
void onStop(int) {
    const int savedErrno = errno;
    tcsetattr(modeFd, TCSANOW, &terminalMode);
    install(SIGTSTP, SIG_DFL, nullptr);
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &stop, nullptr);
    raise(SIGTSTP);
    install(SIGTSTP, onStop, nullptr);
    tcsetattr(modeFd, TCSANOW, &keyMode);
    errno = savedErrno;
}

} // namespace

SingleKeyMode::SingleKeyMode(int fd) {
    if (!isatty(fd) || tcgetattr(fd, &terminalMode) != 0) return;
    modeFd = fd;
    keyMode = terminalMode;
    keyMode.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    keyMode.c_cc[VMIN] = 1;
    keyMode.c_cc[VTIME] = 0;
    for (std::size_t i = 0; i < EndingSignals.size(); ++i) {
        install(EndingSignals[i], onEndingSignal, &previousEnding[i]);
    }
    install(SIGTSTP, onStop, &previousStop);
    active_ = tcsetattr(fd, TCSANOW, &keyMode) == 0;
}

SingleKeyMode::~SingleKeyMode() {
    if (modeFd < 0) return;
    tcsetattr(modeFd, TCSANOW, &terminalMode);
    for (std::size_t i = 0; i < EndingSignals.size(); ++i) {
        sigaction(EndingSignals[i], &previousEnding[i], nullptr);
    }
    sigaction(SIGTSTP, &previousStop, nullptr);
    modeFd = -1;
}

} // namespace vektnc::mkautocmd
