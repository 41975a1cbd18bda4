// SPDX-License-Identifier: GPL-2.0-or-later
#include "state/context.h"

#include "platform/terminal/keys.h"

#include <algorithm>
#include <utility>

namespace vektnc {

namespace {
constexpr std::int64_t FrameMs = 16;
constexpr std::int64_t RecorderBatchMs = 50;
// While the line brings a few bytes at a time (a TNC at 9600 baud: 16 bytes every 17 ms from a
// USB adapter), the bytes that follow are left to gather this long, and are then read, shown
// and logged in one go: a wake-up, a read and a paint for several of the adapter's packets.
// Keys and the link's wake-up still end the wait at once; a flood, whose reads fill, is never
// held.
constexpr int LineGatherMs = 40;
constexpr std::uint8_t BellChar = 7;
constexpr std::uint8_t SilentToneMark = 14;   // a pair of quavers in code page 437
constexpr std::uint8_t SilentToneAttr = 0x0e; // yellow on black
} // namespace

Context::Context(const Platform& platform)
    : platform(platform), com(platform.serial), releasePorts_([this] { com.closeAll(); }),
      flushLog_([this] { state.recorders.logFile.flush(); }) {}

void Context::present() {
    lastPresentMs_ = platform.clock.monotonicMs();
    // An end by signal leaves the terminal as it stands (it may be gone, after a hang-up).
    if (ending == Ending::Signal) return;
    moveCurtainOn();
    Screen& shown = curtain_ ? curtain_->shown() : screen;
    ScreenPicture picture = shown.picture();
    // The beeps of received text sound whatever is shown.
    const unsigned bells = screen.picture().bells;
    if (shown.changes() == presentedChanges_ && bells == 0 && !wholePicture_) return;
    picture.bells = screen.takeBells();
    if (std::exchange(wholePicture_, false)) {
        picture.changedRows = ScreenPicture::AllRows;
        picture.scrollCount = 0;
    }
    presentedChanges_ = shown.changes();
    platform.console.present(picture);
    shown.forgetPresented();
}

void Context::screenReplaced() {
    presentedChanges_ = ~std::uint64_t{0};
    wholePicture_ = true;
}

void Context::raiseCurtain(std::unique_ptr<Curtain> curtain) {
    curtain_ = std::move(curtain);
    screenReplaced();
}

void Context::moveCurtainOn() {
    if (curtain_ && !curtain_->moveOn(*this)) lowerCurtain();
}

void Context::lowerCurtain() {
    if (!curtain_) return;
    const std::unique_ptr<Curtain> curtain = std::move(curtain_);
    curtain->lowered(*this);
    // The key that ended it, or the dialogue that wants one, starts the idle count afresh: the
    // blanker never starts again at once.
    startIdleCount();
    screenReplaced();
}

void Context::repaintAll() {
    platform.console.repaintAll();
    presentedChanges_ = ~screen.changes();
    present();
}

void Context::presentIfDue() {
    const std::int64_t now = platform.clock.monotonicMs();
    if (now - lastFlushMs_ >= RecorderBatchMs) flushRecorders();
    if (now - lastPresentMs_ >= FrameMs) present();
}

void Context::flushRecorders() {
    lastFlushMs_ = platform.clock.monotonicMs();
    if (recorderFlush) recorderFlush(*this);
}

void Context::paintBeforeWait() {
    flushRecorders();
    present();
}

void Context::beforeWait() {
    paintBeforeWait();
    com.releaseReceive(port());
}

void Context::delay(unsigned milliseconds) {
    beforeWait();
    if (outputGivenUp) return;
    platform.clock.delay(milliseconds);
}

bool PresentingKeyboard::keyPressed() {
    return ctx_.keyPressed();
}

std::uint8_t PresentingKeyboard::readKey() {
    return ctx_.readKey();
}

void Context::endKeepingScreen(int exitCode) {
    present();
    platform.console.keepAfterExit(screen.picture());
    EndProgram(exitCode);
}

bool Context::keyPressed() {
    lowerCurtain();
    return keyWaiting();
}

bool Context::keyWaiting() {
    if (!typedAhead.empty()) return true;
    takeKeysWhileHidden();
    return platform.console.showsPicture() && platform.keyboard.keyPressed();
}

void Context::takeKeysWhileHidden() {
    while (!platform.console.showsPicture() && platform.keyboard.keyPressed()) {
        const std::uint8_t key = platform.keyboard.readKey();
        const std::uint8_t scan = key == Key::Extended ? platform.keyboard.readKey() : 0;
        // Typed blind, any other key is never sent later: the bell says it is dropped.
        if (!keyWhileHidden || !keyWhileHidden(*this, scan)) screen.write(BellChar);
        present();
    }
}

void Context::waitForPicture() {
    for (takeKeysWhileHidden(); !platform.console.showsPicture(); takeKeysWhileHidden()) {
        beforeWait();
        platform.activity.waitForActivity(-1, true);
    }
}

std::uint8_t Context::readKey() {
    lowerCurtain();
    std::uint8_t key = 0;
    if (!typedAhead.empty()) {
        key = typedAhead.front();
        typedAhead.pop_front();
    } else {
        waitForPicture();
        if (!platform.keyboard.keyPressed()) beforeWait();
        key = platform.keyboard.readKey();
    }
    // A key read by any dialogue counts for the screen blanker, not only the loops'.
    startIdleCount();
    state.keyActivity.lastKey = key;
    return key;
}

void Context::startIdleCount() {
    state.keyActivity.lastKeyMinute = static_cast<std::int16_t>(platform.clock.timeOfDay().minute);
}

void Context::tone(unsigned hertz, unsigned milliseconds) {
    if (platform.speaker.audible()) {
        beforeWait();
        platform.speaker.tone(hertz, milliseconds);
        return;
    }
    // Without sound a tone is seen: a note in the top right corner, the one cell that the
    // status area leaves free, for as long as the tone lasts.
    const Cell kept = std::as_const(screen).at(ScreenColumns, 1);
    screen.poke(ScreenColumns, 1, SilentToneMark, SilentToneAttr);
    beforeWait();
    platform.speaker.tone(hertz, milliseconds);
    screen.poke(ScreenColumns, 1, kept.ch, kept.attr);
}

void Context::silence(unsigned milliseconds) {
    beforeWait();
    platform.speaker.silence(milliseconds);
}

void Context::waitForActivity(int timeoutMs, bool forReceived, bool forKeys) {
    paintBeforeWait();
    if (!com.armWake(port(), forReceived)) return;
    // The curtain's next change ends the sleep; its keys it looks for itself, at its own times.
    if (curtain_) {
        const std::int64_t untilChange =
            std::max<std::int64_t>(0, curtain_->nextChangeMs() - platform.clock.monotonicMs());
        timeoutMs = static_cast<int>(
            timeoutMs < 0 ? untilChange : std::min<std::int64_t>(timeoutMs, untilChange));
        forKeys = false;
    }
    const ReceiveWatch watch = com.watchReceive(port());
    const bool gather = watch.fd >= 0 && watch.trickle;
    const int sleepMs = !gather         ? timeoutMs
                        : timeoutMs < 0 ? LineGatherMs
                                        : std::min(timeoutMs, LineGatherMs);
    platform.activity.waitForActivity(sleepMs, forKeys, gather ? -1 : watch.fd);
    com.disarmWake(port());
    // A burst that woke the loop is painted when it is over, or after a frame's time.
    lastPresentMs_ = platform.clock.monotonicMs();
}

} // namespace vektnc
