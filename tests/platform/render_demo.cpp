// SPDX-License-Identifier: GPL-2.0-or-later
// Paints the demo picture through the real console, first its "before" picture, then the
// picture itself, writes the file named by its third argument once done, and waits for keys
// until it is ended. Arguments: rows (25 or 50), "show" or "hide" for the cursor, ready file.

#include "demo_picture.h"
#include "platform/system/system_clock.h"
#include "platform/terminal/terminal_console.h"
#include "platform/terminal/terminal_keyboard.h"
#include "platform/terminal/terminal_session.h"

#include <clocale>
#include <cstdlib>
#include <fstream>
#include <string>

using namespace vektnc;

int main(int argc, char** argv) {
    if (argc != 4) return 2;
    const int rows = std::atoi(argv[1]);
    std::setlocale(LC_CTYPE, "");
    const TerminalCaps caps = ReadTerminalCaps();
    TerminalSession session(caps);
    if (!session.isTerminal()) return 2;
    TerminalConsole console(session);
    SystemClock keyClock;
    TerminalKeyboard keyboard(STDIN_FILENO, keyClock);

    const auto before = DemoPicture(rows, true);
    const auto picture = DemoPicture(rows, false);
    ScreenPicture shown{before.data(), rows, 10, 12, std::string(argv[2]) == "show", 0};
    console.present(shown);
    shown.cells = picture.data();
    console.present(shown);
    std::ofstream(argv[3]) << "ready\n";
    for (;;) keyboard.readKey();
}
