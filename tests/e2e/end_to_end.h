// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The fixture of the end-to-end tests: skipped without tmux, and a station started past the
// build-age notice to the primed terminal.

#include "station.h"

#include <gtest/gtest.h>

namespace vektnc {

// A terminal just started, past the build-age notice (which every start after 1997 shows) to
// the primed TNC.
[[nodiscard]] inline ::testing::AssertionResult PassedToPrimed(Station& station) {
    if (!station.waitForText("Press ENTER to continue or ESC to quit"))
        return ::testing::AssertionFailure() << "no build-age notice:\n" << station.screen();
    station.keys({"Enter"});
    // The key taken, the notice goes; then the TNC gets its begin commands, 3 s of timed steps.
    if (!WaitUntil([&] { return station.screen().find("Press ENTER") == std::string::npos; }))
        return ::testing::AssertionFailure() << "Enter not taken:\n" << station.screen();
    if (!WaitUntil([&] { return station.received().ends_with("CSTAMP OFF\r"); }))
        return ::testing::AssertionFailure() << "not primed: " << station.received() << "\n"
                                             << station.screen();
    return ::testing::AssertionSuccess();
}

// The title box has gone (3 s after the start).
[[nodiscard]] inline ::testing::AssertionResult TitleBoxGone(Station& station) {
    if (!WaitUntil([&] { return station.screen().find("Packet Terminal") == std::string::npos; }))
        return ::testing::AssertionFailure() << "the title box stays:\n" << station.screen();
    return ::testing::AssertionSuccess();
}

// Past the build-age notice to the primed terminal, and the title box gone.
[[nodiscard]] inline ::testing::AssertionResult PassedToReady(Station& station) {
    ::testing::AssertionResult primed = PassedToPrimed(station);
    return primed ? TitleBoxGone(station) : primed;
}

class EndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
    }
    // Past the build-age notice, which every start after 1997 shows, to the primed terminal.
    [[nodiscard]] static ::testing::AssertionResult
    startPrimed(Station& station, const std::string& option = "",
                const std::string& environment = "") {
        station.startTnc();
        station.startTerminal(option, "", environment);
        return PassedToPrimed(station);
    }
    // Started quiet, and the title box gone.
    [[nodiscard]] static ::testing::AssertionResult
    startReady(Station& station, const std::string& environment = "") {
        station.startTnc();
        station.startTerminal("/nocq", "", environment);
        return PassedToReady(station);
    }
};

} // namespace vektnc
