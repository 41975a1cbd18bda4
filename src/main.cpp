// vektnc: the terminal on the user's terminal, the serial ports, the clock and the speaker of
// this machine.

#include "app/startup.h"
#include "platform/alsa_speaker.h"
#include "platform/linux_serial.h"
#include "platform/poll_activity.h"
#include "platform/system_clock.h"
#include "platform/terminal_console.h"
#include "platform/terminal_keyboard.h"
#include "platform/terminal_programs.h"
#include "platform/terminal_session.h"
#include "state/context.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

using namespace vektnc;

int main(int argc, char** argv) {
    TerminalSession session(STDIN_FILENO, STDOUT_FILENO);
    if (!session.isTerminal()) {
        std::fprintf(stderr, "vektnc is a full-screen program: run it in a terminal.\n");
        return 1;
    }
    const char* term = std::getenv("TERM");
    TerminalConsole console(session, colourStyleForTerm(term != nullptr ? term : ""));
    TerminalKeyboard keyboard(STDIN_FILENO);
    SystemClock clock;
    const std::unique_ptr<Speaker> speaker = openSpeaker(clock);
    LinuxSerialBackend serial;
    PollActivity activity(keyboard);
    activity.addWakeFd(serial.wakeFd());
    TerminalPrograms programs(console, session.outputFd());
    Context ctx(Platform{console, keyboard, clock, *speaker, activity, serial, programs});
    runVektnc(ctx, argc > 1 ? argv[1] : "");
}
