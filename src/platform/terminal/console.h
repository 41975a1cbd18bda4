// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The user's terminal as a text screen.

#include "platform/terminal/cell.h"

namespace vektnc {

class Console {
public:
    virtual ~Console() = default;
    // Paints what changed since the last picture.
    virtual void present(const ScreenPicture& picture) = 0;
    // The picture stays visible in the user's shell after the program has ended (a farewell or
    // failure screen): it is printed on the normal screen when the terminal is restored.
    virtual void keepAfterExit(const ScreenPicture& picture) = 0;
    // Forgets what the terminal shows: the next picture is painted whole, over whatever else
    // has written to the terminal meanwhile.
    virtual void repaintAll() = 0;
    // False while the terminal shows something else in place of the picture (a notice that it
    // is too small): keys wait until the operator can see what they act on.
    virtual bool showsPicture() const { return true; }
};

} // namespace vektnc
