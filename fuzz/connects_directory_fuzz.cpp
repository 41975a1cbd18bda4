// SPDX-License-Identifier: GPL-2.0-or-later
// VEKTNC.DIR as any bytes, and the key pressed in its pop-up. Oracles: a digit d of 1 to 9
// sends "C " and line d of the file (empty past its end) and CR; 0 sends the last line listed
// (the tenth at most); Enter and Esc send nothing; the screen, the window and the cursor are as
// the pop-up found them.
//
// Input: the first byte chooses the key (Enter, Esc, 0 to 9), the rest is the file.

#include "fuzz_check.h"
#include "fuzz_terminal.h"
#include "tnc/connects_directory.h"

using namespace vektnc;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    static constexpr std::string_view Keys = "\r\x1b"
                                             "0123456789";
    const char key = Keys[data[0] % Keys.size()];
    const std::string_view file = fuzz::BytesOf(data + 1, size - 1);
    fuzz::WriteFile(DirectoryFileName, file);
    static fuzz::FuzzTerminal t; // one terminal for all inputs: building one costs more than a run
    t.serial.clearSent();
    t.ctx.state.directoryBuffer.clear();
    t.ctx.screen.write("cursor here");
    const fuzz::ScreenState before = fuzz::ScreenStateOf(t.ctx.screen);
    t.keys.press(static_cast<std::uint8_t>(key));
    ConnectsDirectory(t.ctx);

    const std::vector<std::string> lines = fuzz::DosLines(file, 255);
    std::string expected;
    if (key >= '1' && key <= '9') {
        const std::size_t d = static_cast<std::size_t>(key - '0');
        expected = "C " + (d <= lines.size() ? lines[d - 1] : std::string()) + "\r";
    } else if (key == '0') {
        expected =
            "C " +
            (lines.empty() ? std::string() : lines[std::min<std::size_t>(lines.size(), 10) - 1]) +
            "\r";
    }
    FUZZ_CHECK(t.serial.sentBytes() == expected,
               std::string("key ") + fuzz::Escaped(std::string(1, key)) + " sends otherwise",
               fuzz::Escaped(file) + "\nsent: " + fuzz::Escaped(t.serial.sentBytes()) +
                   "\nexpected: " + fuzz::Escaped(expected));
    FUZZ_CHECK(fuzz::ScreenStateOf(t.ctx.screen) == before,
               "the pop-up leaves the screen otherwise than it found it", fuzz::Escaped(file));
    return 0;
}
