// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/transmit_hold.h"

#include "app/main_loop.h"
#include "app/received_data.h"
#include "app/startup.h"
#include "platform/terminal/keys.h"
#include "screen/notice_line.h"
#include "state/context.h"

#include <algorithm>
#include <utility>

namespace vektnc {

namespace {
constexpr std::int64_t NoticeAfterMs = 2000;
// How long a write may wait at the end of the program before its output is given up.
constexpr std::int64_t QuitHoldMs = 3000;
constexpr std::int64_t SignalHoldMs = 400;
// A wait for room never sleeps longer than this, whatever wakes it.
constexpr std::int64_t LongestSleepMs = 250;
// Received bytes shown in one round of the wait.
constexpr std::size_t ReceivedPerRound = 4096;

constexpr std::string_view HeldNotice =
    "*** The TNC is holding transmission; what you type is kept (Alt-X quits)";
constexpr std::string_view ResumedNotice = "*** The TNC takes transmission again";

int sleepMs(std::int64_t ms) {
    return static_cast<int>(std::clamp<std::int64_t>(ms, 1, LongestSleepMs));
}
} // namespace

TransmitHold::TransmitHold(Context& ctx) : ctx_(ctx) {
    ctx_.com.setTransmitWait(this);
}

TransmitHold::~TransmitHold() {
    ctx_.com.setTransmitWait(nullptr);
}

bool TransmitHold::whileTransmitHeld(std::uint8_t port) {
    const std::int64_t now = ctx_.platform.clock.monotonicMs();
    if (!heldSinceMs_) heldSinceMs_ = now;
    const std::int64_t heldMs = now - *heldSinceMs_;
    if (ctx_.ending != Ending::None) return endingWait(port, heldMs);
    // Only the outermost wait serves the operator: what it runs may write and wait in turn.
    const bool outermost = !serving_;
    if (outermost) {
        serving_ = true;
        serve(heldMs);
        serving_ = false;
    }
    const bool popupOpen = ctx_.screen.saveSlot.held;
    ctx_.waitForActivity(sleepMs(noticeShown_ ? LongestSleepMs : NoticeAfterMs - heldMs),
                         outermost && !popupOpen, outermost);
    return true;
}

void TransmitHold::transmitResumed(std::uint8_t) {
    heldSinceMs_.reset();
    if (std::exchange(noticeShown_, false) && !ctx_.screen.saveSlot.held)
        WriteNoticeLine(ctx_.screen, ResumedNotice, PcColour::Yellow);
}

// At the end the TNC gets what it takes within a few seconds; then nothing more is queued, and
// nothing is paced any more.
bool TransmitHold::endingWait(std::uint8_t port, std::int64_t heldMs) {
    const std::int64_t limit = ctx_.ending == Ending::Signal ? SignalHoldMs : QuitHoldMs;
    if (ctx_.outputGivenUp || heldMs >= limit) {
        ctx_.outputGivenUp = true;
        ctx_.com.giveUpOutput(port);
        return false;
    }
    ctx_.waitForActivity(sleepMs(limit - heldMs), false, false);
    return true;
}

void TransmitHold::serve(std::int64_t heldMs) {
    takeKeys();
    // A pop-up's feature has its own window active: received text waits for it to close.
    if (ctx_.screen.saveSlot.held) return;
    if (heldMs >= NoticeAfterMs && !noticeShown_) {
        WriteNoticeLine(ctx_.screen, HeldNotice, PcColour::Yellow);
        noticeShown_ = true;
    }
    const std::uint8_t attr = ctx_.screen.textAttr();
    TakeReceivedBytes(ctx_, ReceivedPerRound);
    ctx_.screen.setTextAttr(attr);
    ctx_.presentIfDue();
}

void TransmitHold::takeKeys() {
    Keyboard& keyboard = ctx_.platform.keyboard;
    ctx_.takeKeysWhileHidden();
    while (ctx_.platform.console.showsPicture() && keyboard.keyPressed()) {
        const std::uint8_t code = keyboard.readKey();
        ctx_.typedAhead.push_back(code);
        if (code != Key::Extended) continue;
        const std::uint8_t scan = keyboard.readKey();
        if (scan == Scan::AltX) {
            ctx_.typedAhead.pop_back();
            quitPrompt();
        } else {
            ctx_.typedAhead.push_back(scan);
        }
    }
}

// The quit prompt over whatever is on the screen, a pop-up included; the keys kept so far stay
// kept, and "Y" ends the program from here.
void TransmitHold::quitPrompt() {
    const Screen before = ctx_.screen;
    std::deque<std::uint8_t> kept = std::exchange(ctx_.typedAhead, {});
    ctx_.screen.saveSlot.held = false;
    if (QuitPrompt(ctx_)) ShutdownTerminal(ctx_);
    ctx_.screen = before;
    ctx_.screenReplaced();
    kept.insert(kept.end(), ctx_.typedAhead.begin(), ctx_.typedAhead.end());
    ctx_.typedAhead = std::move(kept);
}

} // namespace vektnc
