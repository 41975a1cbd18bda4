// SPDX-License-Identifier: GPL-2.0-or-later
// Runs the scroll script through the real console, painting after each of its steps, writes the
// file named by its second argument once done, and waits for keys until it is ended.
// Arguments: rows (25 or 50), ready file.

#include "platform/system/system_clock.h"
#include "platform/terminal/terminal_console.h"
#include "platform/terminal/terminal_keyboard.h"
#include "platform/terminal/terminal_session.h"
#include "scroll_script.h"

#include <clocale>
#include <cstdlib>
#include <fstream>
#include <string>

using namespace vektnc;

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    std::setlocale(LC_CTYPE, "");
    const TerminalCaps caps = ReadTerminalCaps();
    TerminalSession session(caps);
    if (!session.isTerminal()) return 2;
    TerminalConsole console(session);
    SystemClock keyClock;
    TerminalKeyboard keyboard(STDIN_FILENO, keyClock);
    Screen screen;
    ScrollScript(screen, std::atoi(argv[1]), [&] {
        console.present(screen.picture());
        screen.forgetPresented();
    });
    std::ofstream(argv[2]) << "ready\n";
    for (;;) keyboard.readKey();
}
