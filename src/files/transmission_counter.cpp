// SPDX-License-Identifier: GPL-2.0-or-later
#include "files/recorder_marks.h"
#include "files/recorders.h"

#include "state/context.h"

#include <limits>

namespace vektnc {

void ToggleTransmissionCounter(Context& ctx) {
    TerminalState& state = ctx.state;
    if (!state.recorders.counterOn) {
        state.recorders.counterOn = true;
        return;
    }
    state.recorders.counterOn = false;
    state.recorders.transmissionCount = 0;
    EraseTransmissionCount(ctx);
}

void CountTransmission(Context& ctx) {
    TerminalState& state = ctx.state;
    // The count stops at the largest value it holds: a capped count still tells at least how
    // many lines came, where one that wrapped round would tell a small or negative number.
    if (state.recorders.transmissionCount < std::numeric_limits<std::int16_t>::max()) {
        ++state.recorders.transmissionCount;
    }
    ShowTransmissionCount(ctx);
    ctx.screen.textColor(ctx.config.ReceivedColour);
}

} // namespace vektnc
