// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The keyboard in the PC key model (see keys.h).

#include <cstdint>

namespace vektnc {

class Keyboard {
public:
    virtual ~Keyboard() = default;
    // A key is waiting; never consumes it and never blocks.
    virtual bool keyPressed() = 0;
    // The next code, waiting for a key when none is there. An extended key gives 0 and then,
    // at the next call, its scan code.
    virtual std::uint8_t readKey() = 0;
};

} // namespace vektnc
