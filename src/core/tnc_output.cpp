/*
 * Polls the port exactly count times, not until it is empty; zero bytes use up a poll but are not
 * shown.
 */
#include "core/tnc_output.h"

#include "core/context.h"

void ShowTncOutput(Context& ctx, int count) {
    const std::uint8_t port = ctx.Port();
    for (int i = 0; i < count; ++i) {
        const std::uint8_t byte = ctx.com.ComReadChar(port);
        if (byte != 0) ctx.screen.write(byte);
    }
}
