// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The air tests' fixture: two software modems joined by audio, the far station N0KN-1 on modem
// B, and the real vektnc in a tmux pane on modem A as the station N0CALL, past its start to the
// TNC's prompt.

#include "far_end.h"
#include "soft_modems.h"
#include "station.h"

#include <gtest/gtest.h>

#include <memory>

namespace vektnc {

class AirTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!SoftModemsAvailable()) GTEST_SKIP() << "direwolf or pulseaudio is not installed";
        if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
    }

    // The modems and the far station, then the terminal.
    [[nodiscard]] ::testing::AssertionResult
    startAir(const std::string& name, ModemSettings settings = {}, bool echo = true) {
        modems = std::make_unique<SoftModems>(settings);
        if (const std::string failure = modems->start(); !failure.empty())
            return ::testing::AssertionFailure() << failure;
        far =
            std::make_unique<FarEnd>(modems->dir(), modems->agwPort(SoftModems::B), "N0KN-1", echo);
        if (!far->waitForEvent("X N0KN-1"))
            return ::testing::AssertionFailure() << "the far station did not register";
        station = std::make_unique<Station>(name, AirBoundMs);
        station->writeStandardFiles();
        return startTerminal(*station, modems->agwPort(SoftModems::A));
    }

    // vektnc on the modem at `agwPort`, past the build-age notice and the title box.
    [[nodiscard]] static ::testing::AssertionResult startTerminal(Station& station, int agwPort) {
        station.startTerminal("/nocq", "agw://127.0.0.1:" + std::to_string(agwPort));
        if (!station.waitForText("Press ENTER to continue or ESC to quit"))
            return ::testing::AssertionFailure() << "no build-age notice:\n" << station.screen();
        station.keys({"Enter"});
        if (!WaitUntil(
                [&] { return station.screen().find("Packet Terminal") == std::string::npos; },
                AirBoundMs))
            return ::testing::AssertionFailure() << "the title box stays:\n" << station.screen();
        // The start commands answered: CSTAMP's is the last.
        if (!WaitUntil(
                [&] {
                    const std::string screen = station.screen();
                    const std::size_t at = screen.find("CSTAMP ");
                    return at != std::string::npos &&
                           screen.find("was OFF", at) != std::string::npos;
                },
                AirBoundMs))
            return ::testing::AssertionFailure() << "not primed:\n" << station.screen();
        return ::testing::AssertionSuccess();
    }

    // Types a line at the terminal.
    static void type(Station& station, const std::string& text) { station.keys({text, "Enter"}); }

    std::unique_ptr<SoftModems> modems;
    std::unique_ptr<FarEnd> far;
    std::unique_ptr<Station> station;
};

} // namespace vektnc
