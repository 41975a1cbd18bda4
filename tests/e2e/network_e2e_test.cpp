// SPDX-License-Identifier: GPL-2.0-or-later
// The real vektnc with its TNC at another site: the simulated TNC behind the real ser2net,
// through a telnet(rfc2217) accepter and a raw TCP one.

#include "end_to_end.h"
#include "ser2net_server.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <memory>
#include <termios.h>
#include <unistd.h>

namespace vektnc {

namespace {
// Runs the terminal against a simulated TNC reached through ser2net, once over telnet with RFC
// 2217 and once over raw TCP. The fixture writes the station's files, then starts the simulator,
// ser2net on the simulator's link and the terminal on ser2net's address, in that order, since each
// opens what the one before it made. The tests then compare what was typed with the simulator's
// record of received bytes, and what it sent with the screen or a capture file. The last test does
// without a server and expects the connection to be refused.
const std::string BeaconCommand = "BTEXT \xf0\xfd\xff";

// The standard priming with the beacon command in the place of the second.
std::string primingBytes() {
    std::string bytes = StandardPriming();
    // 7 is the length of "BEGIN 2", which must be in the priming: without it find() gives npos and
    // replace() throws.
    return bytes.replace(bytes.find("BEGIN 2"), 7, BeaconCommand);
}

class TncAtAnotherSite : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
        if (!Ser2netAvailable()) GTEST_SKIP() << "ser2net is not installed";
    }
    // The usual station at 4800 baud, its simulator behind ser2net, and the terminal primed
    // through it. The simulator's line starts at ser2net's 1200 baud.
    void startThroughSer2net(Station& station, const std::string& script = "") {
        station.writeStandardFiles();
        // A beacon text with the bytes of the terminal's own signalling and Telnet's IAC.
        std::string commands = station.readFile("Autocmd.Tnc");
        // The same swap as in primingBytes(), so that the command file and the expected bytes
        // agree.
        commands.replace(commands.find("BEGIN 2"), 7, BeaconCommand);
        station.writeFile("Autocmd.Tnc", commands);
        std::string settings = station.readFile("VEKTNC.CFG");
        // 4800 differs from ser2net's 1200, so the line's speed tells which side set it.
        settings.replace(settings.find("9600"), 4, "4800");
        station.writeFile("VEKTNC.CFG", settings);
        station.startTnc(script);
        server = std::make_unique<Ser2net>(station.dir() + "/tnc", GetParam(), station.dir());
        ASSERT_TRUE(server->start()) << station.readFile("ser2net.log");
        station.startTerminal("/nocq", server->url());
        ASSERT_TRUE(PassedToPrimed(station)) << station.readFile("ser2net.log");
        ASSERT_TRUE(TitleBoxGone(station));
    }
    static void typeLine(Station& station, const std::string& line) {
        station.keys({"-l", line});
        station.keys({"Enter"});
    }
    // Held by the fixture, so it outlives the Station local to a test: the terminal is ended while
    // its connection still stands.
    std::unique_ptr<Ser2net> server;
};

INSTANTIATE_TEST_SUITE_P(Accepters, TncAtAnotherSite, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Rfc2217" : "RawTcp"; });

// Reads the speed through a descriptor of its own, as the settings belong to the terminal device
// and not to whoever opened it. O_NONBLOCK keeps the open from waiting for a carrier. If the
// settings can't be read they stay zero, which is B0 and matches neither expected speed.
speed_t lineSpeed(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    termios settings{};
    tcgetattr(fd, &settings);
    ::close(fd);
    return cfgetospeed(&settings);
}
} // namespace

TEST_P(TncAtAnotherSite, PrimesTalksSurvivesARestartOfSer2netAndQuits) {
    Station station(GetParam() ? "site_telnet" : "site_raw");
    startThroughSer2net(station);
    // The whole record is compared, so a 0xff left doubled by Telnet's escaping would fail here.
    EXPECT_EQ(station.received(), primingBytes());
    EXPECT_EQ(lineSpeed(station.dir() + "/tnc"), GetParam() ? B4800 : B1200)
        << "the configured speed through RFC 2217, ser2net's own through raw TCP";

    typeLine(station, "mh");
    ASSERT_TRUE(WaitUntil([&] { return station.received().ends_with("mh\r"); }));
    EXPECT_TRUE(station.waitForText("cmd:mh")) << station.screen();
    // 255 is Telnet's IAC; NUL is not text.
    station.tncEvent(R"(send "<\x00\xff>\r\n")");
    // The screen is read back as CP437 bytes, hence \xff. The brackets stand right beside it, so
    // the NUL took no cell.
    EXPECT_TRUE(station.waitForText("<\xff>")) << station.screen();
    // Taken before the loss, so that anything sent again on reconnecting, such as the priming,
    // would show in the comparison below.
    const std::size_t beforeLoss = station.received().size();

    const std::string device = "*** Serial device " + server->url();
    server->kill();
    ASSERT_TRUE(station.waitForText(device + " lost")) << station.screen();
    // The restarted server must come back at the same address: the text awaited next was built
    // from the earlier url().
    ASSERT_TRUE(server->start());
    ASSERT_TRUE(station.waitForText(device + " back")) << station.screen();
    EXPECT_TRUE(WaitUntil(
        [&] { return lineSpeed(station.dir() + "/tnc") == (GetParam() ? B4800 : B1200); }));
    typeLine(station, "after");
    ASSERT_TRUE(WaitUntil([&] { return station.received().ends_with("after\r"); }))
        << station.received().substr(beforeLoss);
    EXPECT_EQ(station.received().substr(beforeLoss), "after\r") << "nothing typed lost or doubled";

    station.keys({"M-x"});
    ASSERT_TRUE(station.waitForText("Quit to Dos? [Y/N]")) << station.screen();
    station.keys({"y"});
    ASSERT_TRUE(station.waitForText("EXIT=0")) << station.screen();
    EXPECT_TRUE(station.received().ends_with("END 9\rEND 10\r"))
        << "the exit sequence went out before the connection closed";
}

TEST_P(TncAtAnotherSite, AFloodThroughSer2netLosesNothing) {
    std::string flood;
    // The numbers run from 100001 to 103000, all six digits wide, so no line's number is the start
    // of another's. A line is 37 characters and CR LF, 117000 bytes in all. The doubled
    // backslashes leave the escapes for the simulator's script to read.
    for (int i = 1; i <= 3000; ++i)
        flood += "LINE " + std::to_string(100000 + i) + " THE QUICK BROWN FOX JUMPS\\r\\n";
    Station station(GetParam() ? "flood_telnet" : "flood_raw");
    startThroughSer2net(station, "when \"flood\\r\" send \"" + flood + "\"\n");
    station.keys({"M-r"});
    ASSERT_TRUE(station.waitForText("Receive Filename :")) << station.screen();
    typeLine(station, "cap.txt");
    // The capture must be on before the flood is asked for, or the first lines would be missing
    // from the file.
    ASSERT_TRUE(WaitUntil([&] { return station.row(3).find("CAP.TXT") != std::string::npos; }));
    typeLine(station, "flood");
    ASSERT_TRUE(station.waitForText("LINE 103000")) << station.screen();
    station.keys({"M-r"});
    ASSERT_TRUE(WaitUntil([&] { return station.row(3).find("CAP.TXT") == std::string::npos; }));

    const std::string captured = station.readFile("CAP.TXT");
    std::size_t at = 0;
    for (int i = 1; i <= 3000; ++i) {
        const std::string line = "LINE " + std::to_string(100000 + i) + " THE QUICK BROWN FOX";
        // The search starts at the previous match, so a line that comes too early is not found.
        // The assertion stops the test at npos, which is thus never used as a start.
        at = captured.find(line, at);
        ASSERT_NE(at, std::string::npos) << line << " is missing or out of order";
    }
}

TEST_F(EndToEnd, ASiteThatIsDownAtTheStartGivesTheFailureScreen) {
    Station station("site_down");
    station.writeStandardFiles();
    const std::string site = "127.0.0.1:" + std::to_string(FreeTcpPort());
    station.startTerminal("/nocq", "rfc2217://" + site);
    ASSERT_TRUE(station.waitForText("Press ENTER to continue")) << station.screen();
    station.keys({"Enter"});
    EXPECT_TRUE(station.waitForText("TNC at " + site + ": connection refused."))
        << station.screen();
    EXPECT_TRUE(station.waitForText("EXIT=3")) << station.screen();
}

} // namespace vektnc
