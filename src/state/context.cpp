#include "state/context.h"

namespace vektnc {

namespace {
constexpr std::int64_t FrameMs = 16;
}

Context::Context(const Platform& platform)
    : platform(platform), com(platform.serial), releasePorts_([this] { com.closeAll(); }) {}

void Context::present() {
    lastPresentMs_ = platform.clock.monotonicMs();
    ScreenPicture picture = screen.picture();
    if (screen.changes() == presentedChanges_ && picture.bells == 0) return;
    picture.bells = screen.takeBells();
    presentedChanges_ = screen.changes();
    platform.console.present(picture);
    screen.forgetScrolls();
}

void Context::repaintAll() {
    platform.console.repaintAll();
    presentedChanges_ = ~screen.changes();
    present();
}

void Context::presentIfDue() {
    if (platform.clock.monotonicMs() - lastPresentMs_ >= FrameMs) present();
}

void Context::Delay(unsigned milliseconds) {
    present();
    platform.clock.delay(milliseconds);
}

bool PresentingKeyboard::keyPressed() {
    return ctx_.platform.keyboard.keyPressed();
}

std::uint8_t PresentingKeyboard::readKey() {
    return ctx_.ReadKey();
}

void Context::endKeepingScreen(int exitCode) {
    present();
    platform.console.keepAfterExit(screen.picture());
    endProgram(exitCode);
}

bool Context::keyPressed() {
    return platform.keyboard.keyPressed();
}

std::uint8_t Context::ReadKey() {
    if (!platform.keyboard.keyPressed()) present();
    return platform.keyboard.readKey();
}

void Context::Tone(unsigned hertz, unsigned milliseconds) {
    present();
    platform.speaker.tone(hertz, milliseconds);
}

void Context::silence(unsigned milliseconds) {
    present();
    platform.speaker.silence(milliseconds);
}

void Context::waitForActivity(int timeoutMs) {
    present();
    platform.activity.waitForActivity(timeoutMs);
}

} // namespace vektnc
