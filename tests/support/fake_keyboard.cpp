// SPDX-License-Identifier: GPL-2.0-or-later
#include "fake_keyboard.h"

namespace vektnc {

// Queues scripted key codes and actions with their virtual times and plays them back in the order
// they were added. Both keyPressed() and readKey() first run the actions due at the front. Only
// readKey() moves the shared clock on to an entry's time; keyPressed() just looks.
FakeKeyboard& FakeKeyboard::press(std::uint8_t code) {
    codes_.push_back({nextAt_, code, {}});
    return *this;
}

FakeKeyboard& FakeKeyboard::extended(std::uint8_t scan) {
    // An extended key is two codes, 0 and then the scan code, so it takes two reads.
    codes_.push_back({nextAt_, 0, {}});
    codes_.push_back({nextAt_, scan, {}});
    return *this;
}

FakeKeyboard& FakeKeyboard::type(std::string_view text) {
    for (char c : text) press(static_cast<std::uint8_t>(c));
    return *this;
}

FakeKeyboard& FakeKeyboard::then(std::function<void()> action) {
    codes_.push_back({nextAt_, 0, std::move(action)});
    return *this;
}

void FakeKeyboard::runActions() {
    while (!codes_.empty() && codes_.front().action && codes_.front().atMs <= clock_.now()) {
        const std::function<void()> action = std::move(codes_.front().action);
        // Removed before it runs, so that the action finds the queue without itself.
        codes_.pop_front();
        action();
    }
}

bool FakeKeyboard::keyPressed() {
    runActions();
    return !codes_.empty() && !codes_.front().action && codes_.front().atMs <= clock_.now();
}

std::uint8_t FakeKeyboard::readKey() {
    runActions();
    if (!codes_.empty() && codes_.front().action) {
        clock_.advanceTo(codes_.front().atMs);
        runActions();
    }
    if (codes_.empty()) throw KeyScriptExhausted();
    clock_.advanceTo(codes_.front().atMs);
    const std::uint8_t code = codes_.front().code;
    codes_.pop_front();
    return code;
}

std::int64_t FakeKeyboard::nextKeyTime() const {
    return codes_.empty() ? -1 : codes_.front().atMs;
}

} // namespace vektnc
