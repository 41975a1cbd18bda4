// SPDX-License-Identifier: GPL-2.0-or-later
// Our own AX.25 link layer on a software modem's KISS port, against an independent AX.25
// implementation over real AFSK audio: modem A's KISS port carries our frames, and the far
// station N0KN-1 is modem B's own connected mode, reached through B's AGW port. Our connects
// with 4 KB each way byte for byte, B speaking AX.25 2.2 and 2.0; B's connect to us with text
// both ways; a burst whose first frame is lost to a short TXDELAY recovered; a dead far station
// given up with the KPC-3's reports.

#include "far_end.h"
#include "platform/com_ports/open_line.h"
#include "platform/system/steady_time.h"
#include "scoped_environment.h"
#include "soft_modems.h"
#include "test_time.h"

#include <gtest/gtest.h>

#include <chrono>
#include <poll.h>

namespace vektnc {

namespace {

// About `size` bytes of lines, each its number and a run of letters and digits, ended by CR.
std::string lines(std::size_t size, char first) {
    std::string text;
    for (int line = 1; text.size() < size; ++line) {
        text += first;
        text.append(std::to_string(line));
        text += ' ';
        for (int i = 0; i < 50; ++i)
            text.push_back("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"[(line + i) % 36]);
        text += '\r';
    }
    return text;
}

// What the TNC shows of received text: a KPC-3 puts LF after each CR.
std::string shownAsReceived(std::string_view text) {
    std::string shown;
    for (const char c : text) {
        shown += c;
        if (c == '\r') shown += '\n';
    }
    return shown;
}

// The end of a log for a failure's message.
std::string tail(const std::string& log) {
    return log.size() > 3000 ? log.substr(log.size() - 3000) : log;
}

class KissOnTheAir : public ::testing::Test {
protected:
    void SetUp() override {
        if (!SoftModemsAvailable()) GTEST_SKIP() << "direwolf or pulseaudio is not installed";
    }
    ~KissOnTheAir() override { device.reset(); }

    [[nodiscard]] ::testing::AssertionResult start(ModemSettings settings = {}) {
        modems = std::make_unique<SoftModems>(settings);
        if (const std::string failure = modems->start(); !failure.empty())
            return ::testing::AssertionFailure() << failure;
        far = std::make_unique<FarEnd>(modems->dir(), modems->agwPort(SoftModems::B), "N0KN-1",
                                       false);
        if (!far->waitForEvent("X N0KN-1"))
            return ::testing::AssertionFailure() << "the far station did not register";
        environment.set("XDG_CONFIG_HOME", modems->dir() + "/config");
        OpenFailure failure;
        LineOpening how;
        how.places.lockDirectory = modems->dir();
        device = OpenLineDevice(
            "kiss://127.0.0.1:" + std::to_string(modems->kissPort(SoftModems::A)), how, failure);
        if (!device) return ::testing::AssertionFailure() << "not opened: " << failure.reason;
        device->apply(LineSettings{}, FlowControl::None);
        type("ECHO OFF\r");
        return awaitSaid("cmd:") ? ::testing::AssertionSuccess()
                                 : ::testing::AssertionFailure() << "no prompt: " << shown;
    }
    void type(std::string_view text) {
        while (!text.empty()) {
            const ssize_t n =
                device->write(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
            if (n > 0) text.remove_prefix(static_cast<std::size_t>(n));
            if (n <= 0) read(10);
        }
    }
    void read(int waitMs) {
        pollfd p{device->fd(), POLLIN, 0};
        ::poll(&p, 1, waitMs);
        std::uint8_t buffer[1024];
        // XON and XOFF are the TNC's flow control, for the terminal's line, not text.
        for (ssize_t got; (got = device->read(buffer, sizeof buffer)) > 0;) {
            for (ssize_t i = 0; i < got; ++i) {
                if (buffer[i] != 17 && buffer[i] != 19) shown += static_cast<char>(buffer[i]);
            }
        }
    }
    bool awaitSaid(std::string_view expected) {
        const std::int64_t bound = SteadyMs() + ScaledMs(AirBoundMs);
        while (shown.find(expected) == std::string::npos && SteadyMs() < bound) read(50);
        return shown.find(expected) != std::string::npos;
    }
    bool awaitFar(const std::string& expected) {
        const std::int64_t bound = SteadyMs() + ScaledMs(AirBoundMs);
        while (far->received() != expected && SteadyMs() < bound) read(200);
        return far->received() == expected;
    }
    // 4 KB each way at once, ours in one go, the far station's in pieces of 1 KB (its modem
    // takes no more at once), both compared byte for byte.
    void fourKilobytesEachWay() {
        const std::string ours = lines(4096, 'a');
        const std::string theirs = lines(4096, 'b');
        shown.clear();
        type(ours);
        for (std::size_t at = 0; at < theirs.size(); at += 1024) {
            std::string piece = theirs.substr(at, 1024);
            std::string escaped;
            for (const char c : piece) {
                if (c == '\r') {
                    escaped.append("\\r");
                } else {
                    escaped += c;
                }
            }
            far->command(std::string("send ").append(escaped));
            ASSERT_TRUE(awaitSaid(shownAsReceived(theirs.substr(0, at + piece.size()))))
                << "far to us, at " << at << ":\n"
                << shown.substr(0, 300) << "\nthe far station's events:\n"
                << far->events().substr(0, 1500) << "\n...\n"
                << tail(far->events()) << "\nmodem B:\n"
                << tail(modems->modemLog(SoftModems::B));
        }
        EXPECT_EQ(shown, shownAsReceived(theirs)) << "far to us, byte for byte";
        EXPECT_TRUE(awaitFar(ours)) << far->received().size() << " of " << ours.size();
    }

    std::unique_ptr<SoftModems> modems;
    std::unique_ptr<FarEnd> far;
    ScopedEnvironment environment;
    std::unique_ptr<LineDevice> device;
    std::string shown;
};

TEST_F(KissOnTheAir, OurConnectToA22StationAndFourKilobytesEachWay) {
    ASSERT_TRUE(start());
    type("C N0KN-1\r");
    ASSERT_TRUE(awaitSaid("*** CONNECTED to N0KN-1\r\n")) << shown;
    ASSERT_TRUE(far->waitForEvent("C N0CALL>N0KN-1")) << far->events();
    fourKilobytesEachWay();
    type("\x03"
         "D\r");
    EXPECT_TRUE(awaitSaid("*** DISCONNECTED")) << shown;
    EXPECT_TRUE(far->waitForEvent("d ")) << far->events();
}

TEST_F(KissOnTheAir, OurConnectToA20StationAndFourKilobytesEachWay) {
    ModemSettings settings;
    settings.extraLines = {"V20 N0CALL"};
    ASSERT_TRUE(start(settings));
    type("C N0KN-1\r");
    ASSERT_TRUE(awaitSaid("*** CONNECTED to N0KN-1\r\n")) << shown;
    fourKilobytesEachWay();
    type("\x03"
         "D\r");
    EXPECT_TRUE(awaitSaid("*** DISCONNECTED")) << shown;
}

TEST_F(KissOnTheAir, AStationThatConnectsToUsTalksBothWaysAndEndsTheLink) {
    ASSERT_TRUE(start());
    far->command("connect N0CALL");
    ASSERT_TRUE(awaitSaid("*** CONNECTED to N0KN-1\r\n")) << shown;
    const std::string text = lines(1024, 'd');
    type(text);
    EXPECT_TRUE(awaitFar(text)) << far->received().size() << " of " << text.size();
    far->command("send from the far end\\r");
    EXPECT_TRUE(awaitSaid("from the far end\r\n")) << shown << "\nmodem B:\n"
                                                   << tail(modems->modemLog(SoftModems::B));
    far->command("disconnect");
    EXPECT_TRUE(awaitSaid("*** DISCONNECTED")) << shown;
}

TEST_F(KissOnTheAir, AFrameLostToAShortTxdelayIsSentAgain) {
    ASSERT_TRUE(start());
    type("C N0KN-1\r");
    ASSERT_TRUE(awaitSaid("*** CONNECTED to N0KN-1\r\n")) << shown;
    // A burst goes with the TNC keyed 10 ms before it (TXDELAY 1, sent to modem A as a KISS
    // command): its first frame is lost on the air.
    type("\x03TXDELAY 1\rCONV\r");
    const std::string text = lines(500, 'c');
    type(text);
    for (int i = 0; i < 40; ++i) read(100);
    type("\x03TXDELAY 30\rCONV\r");
    EXPECT_TRUE(awaitFar(text)) << far->received().size() << " of " << text.size();
    // Modem B heard the burst without its first frame, and that frame later.
    const std::string heard = modems->modemLog(SoftModems::B);
    const std::size_t first = heard.find("N0CALL>N0KN-1:(I cmd");
    ASSERT_NE(first, std::string::npos) << tail(heard);
    // The air loses the first frame most of the time, not always: a burst that lost nothing
    // showed no recovery, which says nothing of it either way.
    const std::string_view burstStart = "N0CALL>N0KN-1:(I cmd, n(s)=0,";
    if (heard.compare(first, burstStart.size(), burstStart) == 0)
        GTEST_SKIP() << "the air lost no frame of the burst this time\n" << tail(heard);
}

TEST_F(KissOnTheAir, ADeadFarStationIsGivenUpAfterFrackTimesRetry) {
    ASSERT_TRUE(start());
    type("FRACK 2\rRETRY 3\r");
    const std::int64_t began = SteadyMs();
    type("C N0XX-7\r");
    ASSERT_TRUE(awaitSaid("*** retry count exceeded\r\n*** DISCONNECTED\r\n")) << shown;
    EXPECT_GE(SteadyMs() - began, 2000 * 4 - 500) << "FRACK x (RETRY + 1)";
}

} // namespace

} // namespace vektnc
