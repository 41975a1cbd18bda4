// SPDX-License-Identifier: GPL-2.0-or-later
// CALL.TMP, the Buckmaster lookup's answer, as any bytes. Oracles: the pop-up shows in its first
// five rows exactly lines 8 to 12 of the file as DOS text (CR ends a line and takes one LF after
// it, LF alone ends one, Ctrl-Z ends the file, lines past the end are empty), each cut to the
// pop-up's width and every byte as its own glyph in light cyan on blue; its last row stays
// empty; nothing outside the pop-up's interior differs from the pop-up of an empty answer; no
// byte of the answer rings the bell.

#include "callbook/callbook_internal.h"
#include "fuzz_check.h"
#include "platform/filesystem/files.h"
#include "screen/screen.h"

using namespace vektnc;

namespace {
constexpr std::string_view AnswerFile = "CALL.TMP";
// The pop-up's interior: columns 41-64 of rows 7-12.
constexpr int Left = 41, Right = 64, Top = 7, Bottom = 12;
constexpr std::uint8_t AnswerAttr = 0x1B;

// The screen after the pop-up of the answer `file`.
Screen shown(std::string_view file) {
    fuzz::WriteFile(std::string(AnswerFile), file);
    std::optional<DosTextReader> answer =
        DosTextReader::open(AnswerFile, DosTextReader::ReadErrors::EndTheFile);
    FUZZ_CHECK(answer.has_value(), "CALL.TMP does not open");
    Screen screen;
    screen.write("the terminal's text before the lookup");
    OpenAnswerPopup(screen, *answer);
    return screen;
}

bool inside(int column, int row) {
    return column >= Left && column <= Right && row >= Top && row <= Bottom;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const Screen empty = shown({});
    const std::string_view file = fuzz::BytesOf(data, size);
    Screen screen = shown(file);
    FUZZ_CHECK(screen.takeBells() == 0, "the answer rings the bell", fuzz::Escaped(file));

    const std::vector<std::string> lines =
        fuzz::DosLines(file, static_cast<std::size_t>(Right - Left + 1));
    for (int row = Top; row <= Bottom; ++row) {
        const std::size_t number = static_cast<std::size_t>(row - Top) + 8;
        std::string expected = row < Bottom && number <= lines.size() ? lines[number - 1] : "";
        expected.resize(static_cast<std::size_t>(Right - Left + 1), ' ');
        std::string cells;
        for (int column = Left; column <= Right; ++column) {
            const Cell& cell = screen.at(column, row);
            cells.push_back(static_cast<char>(cell.ch));
            FUZZ_CHECK(cell.attr == AnswerAttr, "an answer cell not light cyan on blue",
                       fuzz::Escaped(file));
        }
        FUZZ_CHECK(cells == expected,
                   "row " + std::to_string(row) + " shows otherwise than line " +
                       std::to_string(number),
                   fuzz::Escaped(file) + "\nshown: " + fuzz::Escaped(cells) +
                       "\nexpected: " + fuzz::Escaped(expected));
    }
    for (int row = 1; row <= StoredRows; ++row) {
        for (int column = 1; column <= ScreenColumns; ++column) {
            FUZZ_CHECK(inside(column, row) || screen.at(column, row) == empty.at(column, row),
                       "the answer changes a cell outside the pop-up's interior",
                       std::to_string(column) + "," + std::to_string(row) + ": " +
                           fuzz::Escaped(file));
        }
    }
    return 0;
}
