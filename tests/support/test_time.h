// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// How long a test waits for a real program: the bounds are written for an unloaded machine and
// scaled by one factor, VEKTNC_TEST_TIME_SCALE (a number from 1 up, 1 when unset), which the test
// command raises for the sanitizer and emulated builds. A wait that sees its event returns at
// once, so a generous bound costs nothing; it only keeps a test from hanging.

#include <chrono>

namespace vektnc {

// The one bound of a wait for an event of a real program (text on its screen, bytes at its
// TNC, a file it writes, its end), before the scale.
constexpr int EventBoundMs = 20000;

double TestTimeScale();
int ScaledMs(int ms);
inline std::chrono::milliseconds Scaled(std::chrono::milliseconds bound) {
    return std::chrono::milliseconds(ScaledMs(static_cast<int>(bound.count())));
}

} // namespace vektnc
