#pragma once
// The fixture of the end-to-end tests: skipped without tmux, and a station started past the
// build-age notice to the primed terminal.

#include "station.h"

#include <gtest/gtest.h>

namespace vektnc {

class EndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
    }
    // Past the build-age notice, which every start after 1997 shows, to the primed terminal.
    void startPrimed(Station& station, const std::string& option = "",
                     const std::string& environment = "") {
        station.startTnc();
        station.startTerminal(option, "", environment);
        ASSERT_TRUE(station.waitForText("Press ENTER to continue or ESC to quit"))
            << station.screen();
        station.keys({"Enter"});
        ASSERT_TRUE(WaitUntil([&] { return station.received().ends_with("CSTAMP OFF\r"); }, 10000))
            << station.received();
    }
    // Started quiet, and the title box gone.
    void startReady(Station& station, const std::string& environment = "") {
        startPrimed(station, "/nocq", environment);
        ASSERT_TRUE(WaitUntil(
            [&] { return station.screen().find("Packet Terminal") == std::string::npos; }, 6000));
    }
};

} // namespace vektnc
