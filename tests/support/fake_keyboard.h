// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A scripted keyboard. Keys become available at their virtual time ("Enter at 17 s"); reading
// when none is due moves the clock on to the next one. Reading past the end of the script
// throws KeyScriptExhausted, which ends the test instead of hanging it.

#include "fake_clock.h"
#include "platform/terminal/keyboard.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <stdexcept>
#include <string_view>

namespace vektnc {

struct KeyScriptExhausted : std::runtime_error {
    KeyScriptExhausted()
        : std::runtime_error("the program read a key after the key script ended") {}
};

class FakeKeyboard : public Keyboard {
public:
    explicit FakeKeyboard(FakeClock& clock) : clock_(clock) {}

    // Keys added from now on become available at virtual time `ms` (or later, in order).
    FakeKeyboard& at(std::int64_t ms) {
        nextAt_ = ms;
        return *this;
    }
    FakeKeyboard& press(std::uint8_t code);
    FakeKeyboard& extended(std::uint8_t scan);
    FakeKeyboard& type(std::string_view text);
    // Runs `action` when the program reads past the keys scripted before it (a file edited
    // while the program runs, say).
    FakeKeyboard& then(std::function<void()> action);

    bool keyPressed() override;
    std::uint8_t readKey() override;

    // Virtual time of the next key, or -1 when the script has ended.
    std::int64_t nextKeyTime() const;
    std::size_t remaining() const { return codes_.size(); }
    // Forgets the script (between the cases of a test whose program ran in a child process).
    void clear() {
        codes_.clear();
        nextAt_ = 0;
    }

private:
    struct Timed {
        std::int64_t atMs;
        std::uint8_t code;
        std::function<void()> action; // instead of a code
    };
    void runActions();
    FakeClock& clock_;
    std::deque<Timed> codes_;
    std::int64_t nextAt_ = 0;
};

} // namespace vektnc
