// SPDX-License-Identifier: GPL-2.0-or-later
#include "tnc/tnc_output.h"

#include "state/context.h"

namespace vektnc {

// The port is taken once, before the loop; a 0 byte still uses up one poll of `count`.
void ShowTncOutput(Context& ctx, int count) {
    const std::uint8_t port = ctx.port();
    for (int i = 0; i < count; ++i) {
        const std::uint8_t byte = ctx.com.comReadChar(port);
        if (byte != 0) ctx.screen.write(byte);
    }
}

} // namespace vektnc
