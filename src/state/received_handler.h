// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// What a loop that reads the line does with what the TNC sends, beside what the one received
// path (received/) does for every loop: the bytes it acts on, each whole line, the colour.

#include "screen/pc_colour.h"

#include <cstdint>
#include <string_view>

namespace vektnc {

class Context;

class ReceivedHandler {
public:
    virtual ~ReceivedHandler() = default;
    // The colour received text is drawn in, set again before every run (what a byte sets off
    // may write in colours of its own); asked once for each take.
    virtual PcColour colour(const Context& ctx) const = 0;
    // The bell or a signalling byte (7, 240, 253), before it is shown: true when it is text,
    // shown and kept in the line like any other.
    virtual bool signal(Context& ctx, std::uint8_t byte) = 0;
    // A whole line, its carriage return last; the line is emptied afterwards.
    virtual void line(Context& ctx, std::string_view text) = 0;
};

} // namespace vektnc
