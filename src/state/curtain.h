// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// What the console shows in place of the cell screen while it is up (the screen blanker's
// display); the cell screen goes on taking everything the program writes meanwhile. The
// context paints it, and takes it down when it ends or a key is wanted.

#include "screen/screen.h"

#include <cstdint>

namespace vektnc {

class Context;

class Curtain {
public:
    virtual ~Curtain() = default;
    // Moves the display on to now; false once it has ended by itself.
    virtual bool moveOn(Context& ctx) = 0;
    // It is taken down: what it owes the cell screen is written, the screen's window, cursor
    // and attribute left as they were.
    virtual void lowered(Context& ctx) = 0;
    // The screen to paint.
    virtual Screen& shown() = 0;
    // Monotonic time of the display's next change.
    virtual std::int64_t nextChangeMs() const = 0;
};

} // namespace vektnc
