// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Where the file picker draws its box and in which colours; every call of PickFile uses the
// values in force, which SetPickerLayout changes all at once.

namespace vektnc {

struct PickerLayout {
    int row = 1;             // top row of the box
    int column = 1;          // left column of the box
    int height = 24;         // rows of the box, frame included
    int columns = 5;         // name columns
    int highlightAttr = 112; // the highlight bar and the search text: black on light grey
    int normalAttr = 31;     // box, frame, title and names: white on blue
    int frameStyle = 1;      // 0 none, 1 double line, 2 single line, 3 plain characters
};

} // namespace vektnc
