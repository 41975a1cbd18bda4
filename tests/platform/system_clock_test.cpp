// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/events/signal_events.h"
#include "platform/system/system_clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <pthread.h>
#include <thread>

namespace vektnc {

namespace {

using namespace std::chrono;

// A resize while a tone or pause runs must not cut it short.
TEST(SystemClock, DelayKeepsItsLengthThroughSignals) {
    SignalWatch watch({SIGWINCH});
    // Taken here because inside the lambda pthread_self() would name the resizer itself.
    const pthread_t waiting = pthread_self();
    std::thread resizer([waiting] {
        for (int i = 0; i < 3; ++i) {
            std::this_thread::sleep_for(milliseconds(20));
            // Aimed at the waiting thread, at about 20, 40 and 60 ms, well within the 120 ms
            // delay.
            pthread_kill(waiting, SIGWINCH);
        }
    });
    SystemClock clock;
    const auto start = steady_clock::now();
    const std::int64_t startMs = clock.monotonicMs();
    clock.delay(120);
    EXPECT_GE(duration_cast<milliseconds>(steady_clock::now() - start).count(), 120);
    EXPECT_GE(clock.monotonicMs() - startMs, 119);
    resizer.join();
}

} // namespace

} // namespace vektnc
