// SPDX-License-Identifier: GPL-2.0-or-later
// Ending a pane ends what runs in it: the destructor waits for every process of the pane, and
// one that outlives the hang-up is killed and reported.

#include "child_process.h"
#include "temp_folder.h"
#include "tmux_pane.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace vektnc {

namespace {

// A pane whose program writes its PID to `pidFile` and then waits, ignoring the hang-up or not.
ForeignProcess startWaiting(std::unique_ptr<TmuxPane>& pane, const std::string& name,
                            const std::string& pidFile, bool ignoresHangUp) {
    const std::string trap = ignoresHangUp ? "trap \"\" HUP; " : "";
    pane = std::make_unique<TmuxPane>(
        name, 80, 25, "sh -c '" + trap + "echo $$ > " + pidFile + "; exec sleep 600'");
    EXPECT_TRUE(pane->started());
    EXPECT_TRUE(WaitUntil([&] { return !ReadFile(pidFile).empty(); }));
    return ForeignProcess::of(std::atoi(ReadFile(pidFile).c_str()));
}

TEST(TmuxPane, EndingAPaneLeavesNoProcessBehind) {
    if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
    const TempFolder folder;
    std::unique_ptr<TmuxPane> pane;

    const ForeignProcess plain = startWaiting(pane, "ends", folder.path() + "/plain", false);
    pane.reset();
    EXPECT_TRUE(plain.gone()) << "the pane's program is gone when the pane is";

    const ForeignProcess stays = startWaiting(pane, "stays", folder.path() + "/stays", true);
    EXPECT_NONFATAL_FAILURE(pane.reset(), "still runs: killed");
    EXPECT_TRUE(stays.gone()) << "a program that ignores the hang-up is killed";
}

} // namespace

} // namespace vektnc
