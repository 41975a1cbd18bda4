// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The file picker: a modal box over the screen that lists the files of the current directory in
// columns, sorted by name, for the operator to pick one with the arrow and page keys or by typing
// the beginning of its name. It saves the screen under it and puts it back before it returns.

#include <cstdint>
#include <string>
#include <string_view>

namespace vektnc {

class Context;
struct PickerLayout;

namespace PickCode {
constexpr int Taken = 1;   // Enter: the highlighted file
constexpr int Escaped = 0; // Esc
constexpr int Help = 2;    // F1
constexpr int NoFile = -1; // no file matches the mask, or the directory could not be listed
} // namespace PickCode

struct PickResult {
    int code = PickCode::NoFile;
    std::string name; // as the file system has it; empty unless code is Taken
    int error = 0;    // why the directory could not be listed, if it could not
};

// Sets all seven fields at once; when any value breaks its rule nothing is changed (false).
// The rule for the columns checks column + columns only: the caller chooses a box that fits.
bool SetPickerLayout(PickerLayout& layout, int row, int column, int height, int columns,
                     int highlightAttr, int normalAttr, int frameStyle);

// The box is placed in the text window current at the call. `attribute` is a DOS search
// attribute (see ListDirectory).
PickResult PickFile(Context& ctx, std::string_view title, std::string_view mask,
                    std::uint8_t attribute);

// After a PickFile whose directory could not be listed: a notice in the terminal window.
void ReportPickFailure(Context& ctx, const PickResult& result);

// A file name as a field of `width` cells shows it: a longer name is cut, its last cell the
// mark » (175).
std::string FieldName(std::string_view name, std::size_t width = 12);

} // namespace vektnc
