/*
 * Stands between the program and its platform services: calls that wait paint the screen first, so
 * the operator is not left looking at a stale picture, and PresentIfDue() paces painting by the
 * clock.
 */
#include "core/context.h"

namespace {
constexpr std::int64_t FrameMs = 16;
}

Context::Context(const Platform& platform)
    : platform(platform), com(platform.serial), releasePorts_([this] { com.CloseAll(); }) {}

void Context::Present() {
    lastPresentMs_ = platform.clock.monotonicMs();
    ScreenPicture picture = screen.picture();
    // Pending bells force a paint even when nothing else changed. The time above is updated even
    // when nothing is painted, so PresentIfDue() then waits another full frame.
    if (screen.changes() == presentedChanges_ && picture.bells == 0) return;
    picture.bells = screen.takeBells();
    presentedChanges_ = screen.changes();
    platform.console.present(picture);
}

void Context::PresentIfDue() {
    if (platform.clock.monotonicMs() - lastPresentMs_ >= FrameMs) Present();
}

void Context::Delay(unsigned milliseconds) {
    Present();
    platform.clock.delay(milliseconds);
}

bool Context::KeyPressed() {
    return platform.keyboard.keyPressed();
}

std::uint8_t Context::ReadKey() {
    if (!platform.keyboard.keyPressed()) Present();
    return platform.keyboard.readKey();
}

void Context::Tone(unsigned hertz, unsigned milliseconds) {
    Present();
    platform.speaker.tone(hertz, milliseconds);
}

void Context::Silence(unsigned milliseconds) {
    Present();
    platform.speaker.silence(milliseconds);
}

void Context::WaitForActivity(int timeoutMs) {
    Present();
    platform.activity.waitForActivity(timeoutMs);
}
