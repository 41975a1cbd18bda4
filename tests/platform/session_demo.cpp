// SPDX-License-Identifier: GPL-2.0-or-later
// Opens a terminal session and leaves it one way. Arguments: the way, a folder for its files.
// It writes "pid" in the folder once it waits, "hook" when the end hooks run, and in the mode
// "keys" the codes of the keys it reads to "keys".

#include "platform/events/program_end.h"
#include "platform/process/poll_activity.h"
#include "platform/system/system_clock.h"
#include "platform/terminal/terminal_console.h"
#include "platform/terminal/terminal_keyboard.h"
#include "platform/terminal/terminal_session.h"

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

using namespace vektnc;

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    const std::string mode = argv[1];
    const std::string folder = argv[2];
    const TerminalCaps caps = ReadTerminalCaps();
    TerminalSession session(caps);
    if (!session.isTerminal()) return 2;
    ProgramEndHook marker([&] { std::ofstream(folder + "/hook") << "ran\n"; });
    TerminalConsole console(session);
    SystemClock keyClock;
    TerminalKeyboard keyboard(STDIN_FILENO, keyClock);

    std::vector<Cell> cells(ScreenColumns * 25);
    const std::string farewell = "Farewell from the demo";
    for (std::size_t i = 0; i < farewell.size(); ++i)
        cells[ScreenColumns * 2 + 5 + i] = {static_cast<std::uint8_t>(farewell[i]), 0x1E};
    // The cursor is hidden, so that the way out must bring it back.
    const ScreenPicture picture{cells.data(), 25, 1, 1, false, 0};
    console.present(picture);
    std::ofstream(folder + "/pid") << getpid() << '\n';

    if (mode == "normal") return 0;
    if (mode == "fatal") FatalIoError(5, "DEMO.DAT");
    if (mode == "segv") raise(SIGSEGV);
    if (mode == "farewell") {
        console.keepAfterExit(picture);
        EndProgram(0);
    }
    if (mode == "suspend") {
        session.suspend();
        std::system(("stty -g > " + folder + "/during").c_str());
        // What Ctrl-C and Ctrl-\ in the program run meanwhile would send: neither ends this one.
        raise(SIGINT);
        raise(SIGQUIT);
        session.resume();
        std::system(("stty -a > " + folder + "/resumed").c_str());
        keyboard.keyPressed(); // would end the program, had SIGINT been taken as a request
        return 0;
    }
    if (mode == "delay") SystemClock().delay(60000);
    if (mode == "wait") PollActivity(keyboard).waitForActivity(60000);
    if (mode == "keys") {
        std::ofstream keys(folder + "/keys");
        for (;;) keys << int{keyboard.readKey()} << ' ' << std::flush;
    }
    if (mode == "readkey") keyboard.readKey();
    return 3; // not reached: these waits end with the termination request
}
