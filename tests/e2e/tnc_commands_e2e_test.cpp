// SPDX-License-Identifier: GPL-2.0-or-later
// The TNC command keys of the real vektnc against the simulated TNC: macros, heard lists,
// streams, the mailbox and the connects directory.

#include "end_to_end.h"

#include <gtest/gtest.h>

namespace vektnc {

namespace {
// Drives the running terminal program with keys and checks both its screen and the exact bytes it
// sends to the simulated TNC. A test writes its files first, because startQuiet launches both
// programs, and then plays the keys as one session in which later steps build on earlier ones. The
// offset in sent marks how much of the station's received bytes is accounted for: startQuiet sets
// it past the start-up traffic and a waitForSent that finds its bytes moves it on, so a step is
// compared with its own bytes alone.
class TncCommands : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp keeps the test body from running, so no Station is started without tmux.
        if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
    }
    // Starts both programs, passes the build-age notice and waits until the title box has gone.
    [[nodiscard]] ::testing::AssertionResult
    startQuiet(Station& station, const std::string& script,
               const std::vector<std::string>& tncOptions = {}) {
        station.startTnc(script, tncOptions);
        station.startTerminal("/nocq");
        ::testing::AssertionResult ready = PassedToReady(station);
        // Start-up bytes are skipped here; any that arrive later count against the first
        // waitForSent.
        sent = station.received().size();
        return ready;
    }
    // What the terminal has sent since the last call.
    std::string sentSince(const Station& station) {
        const std::string all = station.received();
        const std::string news = all.substr(sent);
        sent = all.size();
        return news;
    }
    // Waits until the bytes turn up anywhere in the unread part, then demands that the unread part
    // holds nothing else. With "MH L\r" expected, "xMH L\r" ends the wait but gives false, and the
    // offset still moves past it. On a timeout && stops before sentSince, so the offset stays.
    bool waitForSent(const Station& station, const std::string& bytes) {
        const bool arrived = WaitUntil(
            [&] { return station.received().substr(sent).find(bytes) != std::string::npos; });
        return arrived && sentSince(station) == bytes;
    }
    // Index into station.received() of the first byte not yet accounted for; substr would throw if
    // that string became shorter than this.
    std::size_t sent = 0;
};

// The second line feeds the node list too: both tests expect it back as "KCNODE (W0XI-7)".
const std::string Heard = "heard N0KN>ID N0KN/R\n"
                          "heard W0XI-7>NODES KCNODE\n";
} // namespace

TEST_F(TncCommands, Kpc3KeysAgainstTheSimulator) {
    Station station("tnccmds");
    station.writeStandardFiles();
    station.writeFile("VEKTNC.MAC", "MYCALL\r\nBTEXT\r\n");
    station.writeFile("VEKTNC.DIR", "N0KN\r\nN0CALL-1\r\n");
    ASSERT_TRUE(startQuiet(station, Heard));

    station.keys({"M-F1"});
    ASSERT_TRUE(waitForSent(station, "MYCALL\r\n\r")) << station.received();
    ASSERT_TRUE(station.waitForText("MYCALL    N0CALL")) << station.screen();

    station.keys({"M--"});
    ASSERT_TRUE(station.waitForText(" ALT-F1   MYCALL")) << station.screen();
    EXPECT_NE(station.row(7).find(" ALT-F2   BTEXT"), std::string::npos) << station.screen();
    // Eight rows below ALT-F2, and blank because the macro file has only two lines.
    EXPECT_NE(station.row(15).find(" ALT-F10  "), std::string::npos);
    station.keys({"x", "Escape"});
    ASSERT_TRUE(WaitUntil([&] { return station.screen().find("ALT-F10") == std::string::npos; }));

    station.keys({"M-m"});
    ASSERT_TRUE(station.waitForText(" Recently Heard Stations")) << station.screen();
    ASSERT_TRUE(waitForSent(station, "MH L\r")) << station.received();
    ASSERT_TRUE(station.waitForText("N0KN > ID ")) << station.screen();
    EXPECT_TRUE(station.waitForText("W0XI-7 > NODES "));

    station.keys({"C-k"});
    ASSERT_TRUE(station.waitForText(" Recently Heard Ka-Nodes")) << station.screen();
    ASSERT_TRUE(waitForSent(station, "ND L\r")) << station.received();
    ASSERT_TRUE(station.waitForText("KCNODE (W0XI-7) ")) << station.screen();

    station.keys({"M-f"});
    ASSERT_TRUE(station.waitForText(" Stream (A-J) :")) << station.screen();
    station.keys({"b"});
    ASSERT_TRUE(station.waitForText(" Changed to Stream : B")) << station.screen();
    ASSERT_TRUE(waitForSent(station, "\x03|B\r\r")) << station.received();
    ASSERT_TRUE(
        WaitUntil([&] { return station.screen().find("Changed to Stream") == std::string::npos; }));
    // Back to stream A, so that the connects below do not run on B.
    station.keys({"M-f", "a"});
    ASSERT_TRUE(waitForSent(station, "\x03|A\r\r")) << station.received();

    station.keys({"M-p"});
    ASSERT_TRUE(waitForSent(station, "C N0CALL-1\r")) << station.received();
    ASSERT_TRUE(station.waitForText("*** CONNECTED to N0CALL-1")) << station.screen();
    ASSERT_TRUE(station.waitForText("ENTER COMMAND: B,J,K,L,R,S, or Help >")) << station.screen();
    station.keys({"b", "Enter"});
    ASSERT_TRUE(station.waitForText("*** DISCONNECTED")) << station.screen();
    // Drops the bytes of the b command; otherwise the next waitForSent, which accepts nothing but
    // the connect command, would fail.
    sentSince(station);

    station.keys({"M-a"});
    ASSERT_TRUE(station.waitForText("-= Connects =-")) << station.screen();
    EXPECT_NE(station.row(8).find(" 1. N0KN"), std::string::npos) << station.screen();
    EXPECT_NE(station.row(9).find(" 2. N0CALL-1"), std::string::npos);
    station.keys({"2"});
    ASSERT_TRUE(waitForSent(station, "C N0CALL-1\r")) << station.received();
    // The first connect's line still counts as a match, so waitForText could succeed at once;
    // searching on from first + 1 demands a second one.
    ASSERT_TRUE(WaitUntil([&] {
        const std::string screen = station.screen();
        const std::size_t first = screen.find("*** CONNECTED to N0CALL-1");
        return first != std::string::npos &&
               screen.find("*** CONNECTED to N0CALL-1", first + 1) != std::string::npos;
    })) << station.screen();
    EXPECT_EQ(station.screen().find("-= Connects =-"), std::string::npos) << "the pop-up closed";
}

TEST_F(TncCommands, Kpc2FormsAndTheMailboxMenu) {
    Station station("tnccmds2");
    station.writeStandardFiles();
    std::string config = station.readFile("VEKTNC.CFG");
    // The configuration has to name the same model as the --kpc2 option below. If KPC3 were not in
    // the file, find would give npos and replace would throw.
    config.replace(config.find("KPC3"), 4, "KPC2");
    station.writeFile("VEKTNC.CFG", config);
    ASSERT_TRUE(startQuiet(station, Heard, {"--kpc2"}));

    station.keys({"M-m"});
    // This model gets MH and NDH L where the other test expects MH L and ND L.
    ASSERT_TRUE(waitForSent(station, "MH\r")) << station.received();
    ASSERT_TRUE(station.waitForText("N0KN            ")) << station.screen();
    station.keys({"C-k"});
    ASSERT_TRUE(waitForSent(station, "NDH L\r")) << station.received();
    ASSERT_TRUE(station.waitForText("KCNODE (W0XI-7) ")) << station.screen();

    // The key that connects straight to N0CALL-1 in the other test opens a menu here.
    station.keys({"M-p"});
    ASSERT_TRUE(station.waitForText("Mailbox Options")) << station.screen();
    EXPECT_TRUE(station.waitForText(" [2] Read a Message"));
    station.keys({"1"});
    ASSERT_TRUE(waitForSent(station, "PBLIST\r\n\r")) << station.received();
    ASSERT_TRUE(station.waitForText("MSG#  ST SIZE TO     FROM  DATE")) << station.screen();

    station.keys({"M-p", "2"});
    ASSERT_TRUE(station.waitForText(" Message # :")) << station.screen();
    // After -l tmux takes its arguments as literal text, so Enter needs a call of its own or it
    // would be typed as a word.
    station.keys({"-l", "36"});
    station.keys({"Enter"});
    ASSERT_TRUE(waitForSent(station, "PBREAD 36\r\n\r")) << station.received();
    ASSERT_TRUE(station.waitForText("MSG#36 01/21/07 10:01:43 FROM W6TDM")) << station.screen();
}

} // namespace vektnc
