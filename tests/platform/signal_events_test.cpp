// SPDX-License-Identifier: GPL-2.0-or-later
// An end request interrupts a call that blocks in the watching thread, whichever thread the
// signal reaches: no call is restarted past it.

#include "platform/events/signal_events.h"
#include "test_time.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace vektnc {

namespace {

using namespace std::chrono_literals;

// An open of a FIFO that nobody writes blocks; a signal raised in another thread must end it.
// Should it not, the other thread opens the FIFO's other end after two seconds, so the open
// returns anyway and the test fails instead of hanging.
[[noreturn]] void blockedOpenMeetsAnEndRequest(const std::string& fifo) {
    const SignalWatch watch(SignalEvents::EndSignals());
    std::thread other([&] {
        std::this_thread::sleep_for(100ms);
        raise(SIGUSR1); // taken by this thread
        std::this_thread::sleep_for(Scaled(2s));
        ::close(::open(fifo.c_str(), O_WRONLY | O_NONBLOCK));
    });
    other.detach();
    const int fd = ::open(fifo.c_str(), O_RDONLY);
    if (fd >= 0 || errno != EINTR || !SignalEvents::TerminationPending()) std::_Exit(1);
    SignalEvents::CheckTermination();
    std::_Exit(2);
}

TEST(SignalEvents, AnEndRequestTakenByAnotherThreadInterruptsABlockedOpen) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string fifo =
        (std::filesystem::temp_directory_path() / ("vektnc-fifo-" + std::to_string(getpid())))
            .string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EXIT(blockedOpenMeetsAnEndRequest(fifo), testing::ExitedWithCode(128 + SIGUSR1), "");
    std::filesystem::remove(fifo);
}

} // namespace

} // namespace vektnc
