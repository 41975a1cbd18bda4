// SPDX-License-Identifier: GPL-2.0-or-later
// The terminal keyboard and the main loop's wait over a pipe that stands in for the terminal.

#include "fake_clock.h"
#include "platform/process/poll_activity.h"
#include "platform/system/system_clock.h"
#include "platform/terminal/terminal_caps.h"
#include "platform/terminal/terminal_keyboard.h"
#include "scoped_environment.h"
#include "test_time.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <sys/eventfd.h>
#include <thread>
#include <unistd.h>

namespace vektnc {

namespace {

using namespace std::chrono;

// Feeds raw bytes through a pipe into a TerminalKeyboard and checks the PC codes that come out,
// and how long PollActivity sleeps meanwhile. type() writes to one end and the keyboard reads the
// other. The test of the escape time moves a FakeClock by hand; the tests that block use the real
// clock, with limits far from the expected times.
class KeyboardPipe : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(pipe(fds_), 0); }
    // This runs after the test body, so a thread that calls type() has to be joined before the
    // body ends, or it would write to a closed descriptor.
    void TearDown() override {
        close(fds_[0]);
        close(fds_[1]);
    }
    // A failed ASSERT leaves only type(), not the test that called it.
    void type(std::string_view bytes) {
        ASSERT_EQ(write(fds_[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    int input() const { return fds_[0]; }

    // As a member of the fixture it outlives the keyboards, which are locals of the test bodies.
    SystemClock realTime;

private:
    int fds_[2];
};

long msSince(steady_clock::time_point start) {
    return static_cast<long>(duration_cast<milliseconds>(steady_clock::now() - start).count());
}

// The escape time runs on the program's clock: here virtual time, which moves only when told.
TEST_F(KeyboardPipe, LoneEscapeBecomesEscOnceTheEscapeTimeHasPassed) {
    FakeClock clock;
    TerminalKeyboard keyboard(input(), clock, 30);
    type("\x1b");
    EXPECT_FALSE(keyboard.keyPressed());
    clock.advance(29);
    EXPECT_FALSE(keyboard.keyPressed()) << "decided before its time";
    // Of the 30 ms, 29 have passed.
    EXPECT_EQ(keyboard.msUntilDecision(), 1);
    clock.advance(1);
    EXPECT_TRUE(keyboard.keyPressed());
    EXPECT_TRUE(keyboard.keyPressed()); // asking does not take it
    EXPECT_EQ(keyboard.readKey(), 27);
    EXPECT_FALSE(keyboard.keyPressed());

    type("\x1b[");
    clock.advance(29);
    type("A"); // the rest of a sequence within the time: an arrow, not Esc
    EXPECT_TRUE(keyboard.keyPressed());
    EXPECT_EQ(keyboard.readKey(), 0);
    EXPECT_EQ(keyboard.readKey(), 72);
}

TEST(EscapeDelay, TakenFromEscdelayWhenItIsAFewSecondsAtMost) {
    ScopedEnvironment environment;
    struct Case {
        const char* value; // nullptr: unset
        int ms;
    };
    // The fallback is passed as DefaultEscapeMs but expected as a plain 40, so a change of that
    // constant means a change of these rows. 10000 is the largest value taken; negative, empty or
    // partly numeric text falls back too.
    for (const Case& c : {Case{nullptr, TerminalKeyboard::DefaultEscapeMs}, Case{"250", 250},
                          Case{"0", 0}, Case{"10000", 10000}, Case{"10001", 40}, Case{"-5", 40},
                          Case{"25ms", 40}, Case{"", 40}}) {
        environment.set("ESCDELAY", c.value);
        EXPECT_EQ(EscapeDelayFromEnvironment(TerminalKeyboard::DefaultEscapeMs), c.ms)
            << (c.value ? c.value : "unset");
    }
}

TEST_F(KeyboardPipe, ExtendedKeyReadsAsZeroThenItsScanCode) {
    TerminalKeyboard keyboard(input(), realTime);
    type("\x1b[1;3Pz");
    EXPECT_EQ(keyboard.readKey(), 0);
    // The scan code is still to be read, so a key has to be reported between the two halves.
    EXPECT_TRUE(keyboard.keyPressed());
    EXPECT_EQ(keyboard.readKey(), 104);
    EXPECT_EQ(keyboard.readKey(), 'z');
}

TEST_F(KeyboardPipe, ReadKeyWaitsForTheRestOfASplitSequence) {
    // The escape time of 2000 ms is far longer than the 50 ms pause; were it to run out first,
    // readKey() would give 27 instead of 0.
    TerminalKeyboard keyboard(input(), realTime, 2000);
    type("\x1b");
    std::thread rest([this] {
        std::this_thread::sleep_for(milliseconds(50));
        type("OP");
    });
    EXPECT_EQ(keyboard.readKey(), 0);
    EXPECT_EQ(keyboard.readKey(), 59);
    rest.join();
}

TEST_F(KeyboardPipe, WaitEndsForAKeyAndTheKeyIsThereAtOnce) {
    TerminalKeyboard keyboard(input(), realTime);
    PollActivity activity(keyboard);
    EXPECT_FALSE(keyboard.keyPressed());
    std::thread later([this] {
        std::this_thread::sleep_for(milliseconds(30));
        type("a");
    });
    const auto start = steady_clock::now();
    activity.waitForActivity(5000);
    EXPECT_LT(msSince(start), ScaledMs(1000));
    EXPECT_TRUE(keyboard.keyPressed());
    later.join();
}

// A lone ESC already read must not wait for the end of a long sleep to become Esc.
TEST_F(KeyboardPipe, WaitEndsWhenALoneEscapeIsDue) {
    TerminalKeyboard keyboard(input(), realTime, 30);
    PollActivity activity(keyboard);
    type("\x1b");
    EXPECT_FALSE(keyboard.keyPressed());
    const auto start = steady_clock::now();
    activity.waitForActivity(5000);
    EXPECT_LT(msSince(start), ScaledMs(1000));
    EXPECT_TRUE(keyboard.keyPressed());
    EXPECT_EQ(keyboard.readKey(), 27);
}

// A wait that timed out has looked at the keyboard just now: the pass after it does not look
// again within the millisecond (the 40 ms tick's second poll), but does after it.
TEST_F(KeyboardPipe, AWaitThatTimedOutCountsAsALookAtTheKeyboard) {
    FakeClock clock;
    TerminalKeyboard keyboard(input(), clock);
    PollActivity activity(keyboard);
    EXPECT_FALSE(keyboard.keyPressed());
    clock.advance(5);
    activity.waitForActivity(1);
    type("a");
    EXPECT_FALSE(keyboard.keyPressed()) << "looked again at once";
    clock.advance(1);
    EXPECT_TRUE(keyboard.keyPressed());
    EXPECT_EQ(keyboard.readKey(), 'a');
}

TEST_F(KeyboardPipe, WakeDescriptorEndsTheWaitAndIsEmptied) {
    TerminalKeyboard keyboard(input(), realTime);
    PollActivity activity(keyboard);
    const int wake = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    ASSERT_GE(wake, 0);
    activity.addWakeFd(wake);
    const std::uint64_t one = 1;
    ASSERT_EQ(write(wake, &one, sizeof one), static_cast<ssize_t>(sizeof one));
    auto start = steady_clock::now();
    activity.waitForActivity(5000);
    EXPECT_LT(msSince(start), ScaledMs(1000));
    start = steady_clock::now();
    activity.waitForActivity(60); // nothing new: the whole timeout
    EXPECT_GE(msSince(start), 55);
    activity.removeWakeFd(wake);
    close(wake);
}

} // namespace

} // namespace vektnc
