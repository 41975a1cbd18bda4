#include "core/tnc_output.h"

#include "core/context.h"

void ShowTncOutput(Context& ctx, int count) {
    const auto port = static_cast<std::uint8_t>(ctx.config.ComPort);
    for (int i = 0; i < count; ++i) {
        const std::uint8_t byte = ctx.com.ComReadChar(port);
        if (byte != 0) ctx.screen.write(byte);
    }
}
