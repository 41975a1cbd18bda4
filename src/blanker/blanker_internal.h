// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The blanker's two moving displays and its random numbers (private to blanker/).

#include "screen/display_mode.h"

#include <memory>
#include <random>
#include <string_view>

namespace vektnc {

class Context;
class Screen;

constexpr std::string_view BlankerText = "KORVAN TNC Packet Terminal";

// A generator seeded from the time of day.
std::minstd_rand ClockSeededRandom(Context& ctx);
// A number from `low` to `high`.
int DrawNumber(std::minstd_rand& random, int low, int high);

// A moving display, drawn one step at a time on a screen of its own.
class BlankerDisplay {
public:
    virtual ~BlankerDisplay() = default;
    // Draws the next step (the first takes the whole screen); returns the milliseconds until
    // the step after it.
    virtual unsigned step(Screen& canvas) = 0;
    // Whether a key waiting now, before the next step, ends the display.
    virtual bool looksForKey() const = 0;
};

// The text running diagonally over the whole screen and bouncing off its edges, a frame every
// 300 ms; a waiting key is noticed after each frame.
class BounceAnimation : public BlankerDisplay {
public:
    BounceAnimation(std::string_view text, DisplayMode mode) : text_(text), mode_(mode) {}
    unsigned step(Screen& canvas) override;
    bool looksForKey() const override { return started_; }

private:
    std::string_view text_;
    DisplayMode mode_;
    bool started_ = false;
    int x_ = 1, y_ = 1, dx_ = 1, dy_ = 1;
};

// The text typed at a random place and erased again, a character every 100 ms; a waiting key is
// noticed after each whole cycle.
class TypewriterAnimation : public BlankerDisplay {
public:
    TypewriterAnimation(std::minstd_rand random, std::string_view text, DisplayMode mode)
        : random_(random), text_(text), mode_(mode) {}
    unsigned step(Screen& canvas) override;
    bool looksForKey() const override { return phase_ == Phase::Place; }

private:
    enum class Phase { Start, Place, Type, Erase };
    std::minstd_rand random_;
    std::string_view text_;
    DisplayMode mode_;
    Phase phase_ = Phase::Start;
    std::size_t done_ = 0; // characters typed, or erased
};

} // namespace vektnc
