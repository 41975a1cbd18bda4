// SPDX-License-Identifier: GPL-2.0-or-later
#include "fake_soft_air.h"

#include "platform/soft_tnc/soft_tnc.h"
#include "scoped_environment.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace vektnc {
namespace {

// Drives a SoftTnc directly, with no modem and no I/O thread: a test types bytes in, raises air
// events through the fake air, and compares what comes back out with exact text. Time is a number
// passed to write() and tick(), so nothing sleeps. make() builds a new TNC and fake air over the
// same settings file, which is how a restart is played. The tests at the end work without the
// fixture and check how the settings file is named and where it lives.
class SoftTncTest : public ::testing::Test {
protected:
    SoftTncTest() { make(); }
    void make() {
        // The old TNC goes first, because its fake air still refers to the shared state that the
        // next line replaces.
        tnc.reset();
        shared = std::make_unique<FakeSoftAir::Shared>();
        auto air = std::make_unique<FakeSoftAir>(*shared);
        events = nullptr;
        FakeSoftAir* fake = air.get();
        tnc = std::make_unique<SoftTnc>(std::move(air), kpc3::Options{},
                                        TncSettingsFile(folder.path() + "/vektnc/tnc-site"));
        // Read only once the TNC is built. The raw pointer is still good here, as the TNC now owns
        // the fake air.
        events = fake->events;
    }
    // What the TNC says, read in pieces of `room` bytes.
    std::string said(std::size_t room = 7) {
        std::string text;
        // `room` must not exceed these 64 bytes. The small default splits answers over several
        // reads, and a read of 0 ends the loop, so with RTS low the result is empty.
        std::uint8_t buffer[64];
        while (std::size_t got = tnc->read(buffer, room)) text.append(buffer, buffer + got);
        return text;
    }
    std::size_t type(std::string_view text) {
        return tnc->write(reinterpret_cast<const std::uint8_t*>(text.data()), text.size(), now);
    }
    void connectW1aw() {
        // Typing the command brings no link by itself: the test plays the air's answer, then
        // drains the output so that later comparisons start from nothing.
        type("C W1AW\r");
        events->linkUp({"N0CALL", "W1AW"});
        said();
    }

    // Members go in reverse order: the TNC before the shared state its air uses, and the folder
    // last.
    TempFolder folder;
    std::unique_ptr<FakeSoftAir::Shared> shared;
    std::unique_ptr<SoftTnc> tnc;
    kpc3::AirEvents* events = nullptr;
    std::int64_t now = 0;
};

TEST_F(SoftTncTest, TheTerminalHearsTheInterpreter) {
    EXPECT_EQ(type("MONITOR OFF\r"), 12u);
    EXPECT_EQ(said(), "MONITOR OFF\r\nMONITOR  was ON\r\ncmd:");
    EXPECT_FALSE(tnc->hasOutput());

    // RTS low: what the TNC says waits, whole, until it is raised.
    tnc->setRts(false);
    // Input is still taken and run with RTS low; only the answer waits.
    type("M\r");
    EXPECT_FALSE(tnc->hasOutput());
    EXPECT_EQ(said(), "");
    tnc->setRts(true);
    EXPECT_EQ(said(3), "M\r\nMONITOR   OFF\r\ncmd:");
}

TEST_F(SoftTncTest, ALinkThatHoldsTooManyFramesHoldsTheTerminal) {
    struct Case {
        FlowControl flow;
        const char* xflow;
        bool held;          // the terminal's bytes are not taken
        const char* onHold; // what the terminal hears when the hold begins and ends
        const char* onRelease;
    };
    // With RtsCts or XonXoff, write() takes nothing during the hold. With None it goes on taking
    // bytes, and XFLOW decides whether the terminal is sent XOFF (0x13) at the start and XON
    // (0x11) at the end.
    const Case cases[] = {
        {FlowControl::RtsCts, "ON", true, "", ""},
        {FlowControl::XonXoff, "ON", true, "", ""},
        {FlowControl::None, "ON", false, "\x13", "\x11"},
        {FlowControl::None, "OFF", false, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("flow ") + std::to_string(static_cast<int>(c.flow)) + ", XFLOW " +
                     c.xflow);
        // The settings file outlives this call, so each row types its own XFLOW and does not count
        // on a default.
        make();
        tnc->setFlow(c.flow);
        type(std::string("ECHO OFF\rXFLOW ") + c.xflow + "\r");
        connectW1aw();
        events->outstanding({"N0CALL", "W1AW"}, 4);
        EXPECT_TRUE(tnc->takesInput()) << "MAXFRAME 4: still the window";
        // Received text waits when the hold begins: the flow byte goes ahead of it.
        tnc->setRts(false);
        events->received({"N0CALL", "W1AW"}, "hello\r");
        events->outstanding({"N0CALL", "W1AW"}, 5);
        tnc->tick(now); // an air event settles with the next call into the TNC
        tnc->setRts(true);
        EXPECT_EQ(said(), std::string(c.onHold) + "hello\r\n");
        EXPECT_EQ(tnc->takesInput(), !c.held);
        EXPECT_EQ(type("more\r"), c.held ? 0u : 5u);
        EXPECT_FALSE(tnc->takeReleased());

        events->outstanding({"N0CALL", "W1AW"}, 1);
        tnc->tick(now);
        EXPECT_TRUE(tnc->takesInput());
        // The release is reported in every row, even where input was never refused, and reading
        // the report clears it.
        EXPECT_TRUE(tnc->takeReleased());
        EXPECT_FALSE(tnc->takeReleased()) << "once";
        EXPECT_EQ(said(), c.onRelease);
        EXPECT_EQ(type("more\r"), 5u);
    }
}

TEST_F(SoftTncTest, TheAirHoldsItsPeersWhileTheTerminalDoesNotRead) {
    type("ECHO OFF\r");
    connectW1aw();
    tnc->setRts(false);
    const std::string line(100, 'x');
    // Each line comes out as 100 letters, CR and LF: 81 of them make 8262 bytes, just over 8192,
    // where 80 would make 8160.
    for (int i = 0; i < 81; ++i) events->received({"N0CALL", "W1AW"}, line + "\r");
    tnc->tick(now);
    EXPECT_TRUE(shared->heldReceived) << "over 8 KB waiting";
    tnc->setRts(true);
    std::uint8_t buffer[64];
    while (tnc->read(buffer, sizeof buffer) > 0 && shared->heldReceived) {}
    // The loop above stops at the read that ended the hold, so this counts what was still waiting
    // at that moment.
    std::size_t left = 0;
    while (std::size_t got = tnc->read(buffer, sizeof buffer)) left += got;
    EXPECT_FALSE(shared->heldReceived);
    EXPECT_LE(left, 2048u) << "let go once 2 KB or less wait";
    EXPECT_EQ(shared->holdChanges, 2);
}

TEST_F(SoftTncTest, SettingsOutliveARestartInTheirFile) {
    const std::string path = folder.path() + "/vektnc/tnc-site";
    EXPECT_FALSE(std::filesystem::exists(path)) << "nothing changed, nothing written";
    type("MYCALL W1AW-3\rPACLEN 64\rCTEXT Back soon\rMONITOR OFF\r");
    const std::string kept = ReadFile(path);
    EXPECT_NE(kept.find("MYCALL W1AW-3\n"), std::string::npos) << kept;
    EXPECT_NE(kept.find("CTEXT Back soon\n"), std::string::npos) << kept;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path() + "/vektnc"))
        EXPECT_EQ(entry.path().filename(), "tnc-site") << "no scratch file left";

    make();
    // A registration under the default call before the file was read would show here as a second
    // entry.
    EXPECT_EQ(shared->registered, std::vector<std::string>{"W1AW-3"});
    ASSERT_EQ(shared->configured.size(), 1u) << "the kept settings come before the air hears any";
    EXPECT_EQ(shared->configured[0].paclen, 64);
    EXPECT_FALSE(shared->configured[0].monitor);
    type("ECHO OFF\rCT\r");
    EXPECT_EQ(said(), "ECHO OFF\r\nECHO     was ON\r\ncmd:CTEXT     Back soon\r\ncmd:");
}

TEST_F(SoftTncTest, AFileThatCannotBeWrittenLeavesTheTncWorking) {
    // The settings folder's place taken by a file: nothing can be kept, the session goes on.
    tnc.reset();
    const std::string blocked = folder.path() + "/blocked";
    { std::ofstream(blocked) << "x"; }
    // Built by hand because make() knows only the fixture's own path.
    shared = std::make_unique<FakeSoftAir::Shared>();
    tnc = std::make_unique<SoftTnc>(std::make_unique<FakeSoftAir>(*shared), kpc3::Options{},
                                    TncSettingsFile(blocked + "/vektnc/tnc-site"));
    EXPECT_EQ(type("M OFF\r"), 6u);
    EXPECT_EQ(said(), "M OFF\r\nMONITOR  was ON\r\ncmd:");
    EXPECT_EQ(ReadFile(blocked), "x");
}

TEST_F(SoftTncTest, TimeIsTheAirsAndTheInterpreters) {
    EXPECT_EQ(tnc->nextDeadline(), -1) << "nothing due: no wake-up";
    shared->deadline = 5000;
    EXPECT_EQ(tnc->nextDeadline(), 5000);
    type("B EVERY 1\r");
    EXPECT_EQ(tnc->nextDeadline(), 5000);
    shared->deadline = 90000;
    // The beacon set at time 0 for every minute is due at 60000 ms, and the earlier of the two
    // deadlines wins. Once it has gone out, the air's 90000 is next.
    EXPECT_EQ(tnc->nextDeadline(), 60000) << "the beacon comes first";
    tnc->tick(60000);
    EXPECT_EQ(shared->ticks, 1);
    EXPECT_EQ(tnc->nextDeadline(), 90000);
}

TEST(TncSettingsFileName, OneFilePerSiteAndNoneOutsideTheFolder) {
    struct Case {
        const char* device;
        const char* file;
    };
    // The percent sign is escaped too, which keeps different devices apart: `a/b` gives `a%2Fb`,
    // while a device really called `a%2Fb` gives `a%252Fb`.
    const Case cases[] = {
        {"agw://pi:8000", "tnc-agw%3A%2F%2Fpi%3A8000"},
        {"kiss:/dev/ttyUSB0@9600", "tnc-kiss%3A%2Fdev%2FttyUSB0%409600"},
        {"../../etc/passwd", "tnc-..%2F..%2Fetc%2Fpasswd"},
        {"a_b", "tnc-a_b"},
        {"a%5Fb", "tnc-a%255Fb"},
        {"", "tnc-"},
    };
    for (const Case& c : cases) EXPECT_EQ(TncSettingsFileName(c.device), c.file) << c.device;

    // The two names differ only in their last character, at 301, so merely cutting them to the
    // limit would give both the same file.
    const std::string longName(300, 'k');
    const std::string first = TncSettingsFileName(longName + "1");
    const std::string second = TncSettingsFileName(longName + "2");
    EXPECT_LE(first.size(), 200u);
    EXPECT_NE(first, second);
    EXPECT_EQ(first.find('/'), std::string::npos);
}

TEST(TncSettingsFile, LivesInTheProgramsSettingsFolder) {
    TempFolder folder;
    ScopedEnvironment environment;
    environment.set("XDG_CONFIG_HOME", folder.path() + "/config");
    const TncSettingsFile file = TncSettingsFile::forDevice("agw://pi:8000");
    EXPECT_EQ(file.path(), folder.path() + "/config/vektnc/tnc-agw%3A%2F%2Fpi%3A8000");
    EXPECT_EQ(file.load(), std::nullopt);
    EXPECT_EQ(file.save("MYCALL W1AW\n"), 0) << "the folders are made";
    EXPECT_EQ(file.load(), "MYCALL W1AW\n");

    // No folder at all: nothing is kept, and nothing fails.
    environment.set("XDG_CONFIG_HOME", nullptr);
    environment.set("HOME", nullptr);
    const TncSettingsFile nowhere = TncSettingsFile::forDevice("agw://pi:8000");
    EXPECT_EQ(nowhere.path(), "");
    // 0 means no error, not that something was written: with an empty path the text is dropped, as
    // the load below shows.
    EXPECT_EQ(nowhere.save("MYCALL W1AW\n"), 0);
    EXPECT_EQ(nowhere.load(), std::nullopt);
}

} // namespace
} // namespace vektnc
