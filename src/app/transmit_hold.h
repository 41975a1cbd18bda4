// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// What the program does while a write waits for room in the transmit ring (the TNC holds
// transmission by XOFF or CTS, or the line is slower than the text): received text is shown and
// recorded, the screen painted, signals acted on; keys are kept in order for when the write has
// gone, except Alt-X, whose quit prompt comes at once. After two seconds a notice says that the
// TNC holds transmission, and another says when it lets go. At the end of the program a write
// waits a few seconds at most (less after a signal), then the output is given up.

#include "com/com_driver.h"

#include <cstdint>
#include <optional>

namespace vektnc {

class Context;

class TransmitHold : public TransmitWait {
public:
    // Serves every write of ctx.com while it lives.
    explicit TransmitHold(Context& ctx);
    ~TransmitHold() override;
    TransmitHold(const TransmitHold&) = delete;
    TransmitHold& operator=(const TransmitHold&) = delete;

    bool whileTransmitHeld(std::uint8_t port) override;
    void transmitResumed(std::uint8_t port) override;

private:
    bool endingWait(std::uint8_t port, std::int64_t heldMs);
    void serve(std::int64_t heldMs);
    void takeKeys();
    void quitPrompt();

    Context& ctx_;
    std::optional<std::int64_t> heldSinceMs_;
    bool noticeShown_ = false;
    bool serving_ = false; // a write made while serving (a page reply, say) only waits
};

} // namespace vektnc
