// SPDX-License-Identifier: GPL-2.0-or-later
// Autocmd.Tnc as any bytes. Oracles: the ten begin commands are lines 2 to 11 of the file and
// the ten end commands lines 13 to 22 (cut to 255, empty past the end), none holding a line
// ending; the file written from them with the marker lines reads back the same; sent to the
// TNC, the bytes on the line are Ctrl-C, CR and each command with its CR, nothing else.

#include "fuzz_check.h"
#include "fuzz_terminal.h"
#include "tnc/auto_commands.h"

using namespace vektnc;

namespace {

AutoCommandSet load(fuzz::FuzzTerminal& t, std::string_view file) {
    fuzz::WriteFile(AutoCommandFileName, file);
    LoadAutoCommands(t.ctx);
    return t.ctx.autoCommands;
}

std::vector<std::string> listOf(const std::array<Text255, 10>& commands) {
    std::vector<std::string> list;
    for (const Text255& c : commands) list.push_back(c.str());
    return list;
}

std::vector<std::string> linesFrom(const std::vector<std::string>& lines, std::size_t first) {
    std::vector<std::string> list;
    for (std::size_t i = first; i < first + 10; ++i)
        list.push_back(i < lines.size() ? lines[i] : "");
    return list;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view file = fuzz::BytesOf(data, size);
    static fuzz::FuzzTerminal t; // one terminal for all inputs: building one costs more than a run
    t.serial.clearSent();
    const AutoCommandSet set = load(t, file);
    const std::vector<std::string> lines = fuzz::DosLines(file, 255);
    const std::vector<std::string> begin = listOf(set.BeginCommands), end = listOf(set.EndCommands);
    FUZZ_CHECK(begin == linesFrom(lines, 1), "the begin commands are not lines 2 to 11",
               fuzz::Escaped(file));
    FUZZ_CHECK(end == linesFrom(lines, 12), "the end commands are not lines 13 to 22",
               fuzz::Escaped(file));

    std::vector<std::string> written{std::string(AutoCommandMarker)};
    written.insert(written.end(), begin.begin(), begin.end());
    written.emplace_back(AutoCommandMarker);
    written.insert(written.end(), end.begin(), end.end());
    const AutoCommandSet again = load(t, fuzz::JoinDosLines(written));
    FUZZ_CHECK(listOf(again.BeginCommands) == begin && listOf(again.EndCommands) == end,
               "the file written from the commands reads back otherwise", fuzz::Escaped(file));

    SendAutoCommands(t.ctx, set.BeginCommands, Pacing::Paced);
    std::string wire = "\x03\r";
    for (const std::string& command : begin) wire += command + "\r";
    FUZZ_CHECK(t.serial.sentBytes() == wire, "the begin commands go to the TNC otherwise",
               fuzz::Escaped(t.serial.sentBytes()) + "\nexpected " + fuzz::Escaped(wire));
    return 0;
}
