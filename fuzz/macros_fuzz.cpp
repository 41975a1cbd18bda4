// SPDX-License-Identifier: GPL-2.0-or-later
// VEKTNC.MAC as any bytes, and one macro key. Oracles: macro n is line n of the file cut to 80
// characters (empty past the end, lines after the tenth ignored); Alt-Fn sends exactly that text
// with CR LF and CR, and shows it in the terminal window without touching the status area.
//
// Input: the first byte chooses the key (Alt-F1 to Alt-F10), the rest is the file.

#include "fuzz_check.h"
#include "fuzz_terminal.h"
#include "tnc/macros.h"

using namespace vektnc;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const int n = 1 + data[0] % 10;
    const std::string_view file = fuzz::BytesOf(data + 1, size - 1);
    fuzz::WriteFile(MacroFileName, file);
    static fuzz::FuzzTerminal t; // one terminal for all inputs: building one costs more than a run
    t.serial.clearSent();
    const fuzz::ScreenState before = fuzz::ScreenStateOf(t.ctx.screen);

    LoadMacros(t.ctx);
    const std::vector<std::string> lines = fuzz::DosLines(file, 80);
    for (std::size_t i = 0; i < 10; ++i) {
        const std::string expected = i < lines.size() ? lines[i] : "";
        FUZZ_CHECK(t.ctx.macros.Macros[i] == expected,
                   "macro " + std::to_string(i + 1) + " is not its line of the file",
                   fuzz::Escaped(file) + "\nmacro: " + fuzz::Escaped(t.ctx.macros.Macros[i]));
    }

    SendMacro(t.ctx, n);
    const std::string macro = t.ctx.macros.Macros[static_cast<std::size_t>(n - 1)].str();
    FUZZ_CHECK(t.serial.sentBytes() == macro + "\r\n\r",
               "Alt-F" + std::to_string(n) + " sends otherwise",
               fuzz::Escaped(t.serial.sentBytes()));
    const fuzz::ScreenState after = fuzz::ScreenStateOf(t.ctx.screen);
    const int top = t.ctx.screen.window().top;
    FUZZ_CHECK(std::equal(before.cells.begin(), before.cells.begin() + (top - 1) * ScreenColumns,
                          after.cells.begin()),
               "a macro shown in the terminal window changes the status area",
               fuzz::Escaped(macro));
    return 0;
}
